#pragma once

#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "core/status_box.h"
#include "firewall/blacklist_set.h"
#include "firewall/connection_blocker.h"
#include "support/fake_clock.h"
#include "support/recording_sound_output.h"
#include "support/scripted_prompts.h"
#include "support/temp_program_folder.h"

#include <QLocale>

#include <utility>

namespace brindle::test {

// Everything a connection blocker is given besides its table: the blacklists
// in a temporary program folder, the firewall status box, scripted prompts, a
// recording speaker and a fixed clock (12 August 2008, 09:30:00), with
// British dates.
struct BlockerParts {
    ConnectionBlocker::Services services(TcpTable &table, bool readInBackground = false,
                                         FirewallHelperCommand helper = {})
    {
        return {table,
                blacklists,
                box,
                prompts,
                cue,
                clock,
                QLocale(QLocale::English, QLocale::UnitedKingdom),
                readInBackground,
                std::move(helper)};
    }
    void writeList(const QString &name, const QByteArray &bytes) { folder.write(name, bytes); }
    // The box's text after its header.
    QString boxLines() const { return box.text().mid(StatusBox::header().size()); }

    TempProgramFolder folder;
    BlacklistSet blacklists{folder.path()};
    StatusBox box;
    ScriptedPrompts prompts;
    RecordingSoundOutput speaker;
    SoundMode mode;
    SoundCue cue{speaker, folder.path(), mode};
    FakeClock clock;
};

} // namespace brindle::test

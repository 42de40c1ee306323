#pragma once

#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "core/status_box.h"
#include "firewall/blacklist_set.h"
#include "firewall/connection_blocker.h"
#include "firewall/firewall_narrator.h"
#include "support/fake_clock.h"
#include "support/recording_sound_output.h"
#include "support/scripted_prompts.h"
#include "support/temp_program_folder.h"

#include <QLocale>

#include <memory>
#include <utility>

namespace brindle::test {

// Everything a connection blocker is given besides its table: the blacklists
// in a temporary program folder and a fixed clock (12 August 2008, 09:30:00),
// with British dates; and what its narrator speaks through: the firewall
// status box, scripted prompts and a recording speaker.
struct BlockerParts {
    static QLocale locale() { return QLocale(QLocale::English, QLocale::UnitedKingdom); }

    ConnectionBlocker::Services services(TcpTable &table, bool readInBackground = false,
                                         FirewallHelperCommand helper = {})
    {
        return {table, blacklists, clock, locale(), readInBackground, std::move(helper)};
    }
    // A narrator for the blocker, speaking through the box, the prompts and
    // the speaker as the program's does.
    void narrate(const ConnectionBlocker &blocker)
    {
        narrator = std::make_unique<FirewallNarrator>(blocker, locale());
        narrator->speakThrough(box, cue, prompts);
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
    std::unique_ptr<FirewallNarrator> narrator;
};

} // namespace brindle::test

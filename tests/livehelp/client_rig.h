#pragma once

#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "livehelp/chat_client.h"
#include "livehelp/chat_colors.h"
#include "livehelp/chat_lines.h"
#include "support/event_deadline.h"
#include "support/fake_clock.h"
#include "support/recording_sound_output.h"
#include "support/scripted_prompts.h"

#include <QStringList>
#include <QTest>

namespace brindle::test {

// A chat client with scripted dialogs, recorded sounds and a fixed clock; it
// remembers every line the client shows.
struct ClientRig {
    ClientRig()
    {
        soundMode.set(SoundMode::offPermanently()); // the chat's sound plays regardless
        QObject::connect(&client, &ChatClient::lineAppended,
                         [this](const ChatLine &line) { lines.append(line); });
    }

    QStringList texts() const
    {
        QStringList out;
        for (const ChatLine &line : lines)
            out.append(line.plainText());
        return out;
    }
    bool waitForText(const QString &text) const
    {
        return waitUntil([&] { return texts().contains(text); });
    }

    ScriptedPrompts prompts;
    RecordingSoundOutput output;
    SoundMode soundMode;
    SoundCue sounds{output, QStringLiteral("/opt/brindle"), soundMode};
    FakeClock clock{QDateTime(QDate(2008, 2, 13), QTime(14, 5, 33))};
    ChatColors colors;
    ChatClient client{prompts, sounds, clock, colors};
    QList<ChatLine> lines;
};

} // namespace brindle::test

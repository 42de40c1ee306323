#pragma once

#include "core/attention_sink.h"
#include "core/settings_store.h"
#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "livehelp/windows/chat_window.h"
#include "platform/shell.h"
#include "platform/single_instance.h"
#include "support/fake_clock.h"
#include "support/recording_attention.h"
#include "support/recording_shell.h"
#include "support/recording_sound_output.h"
#include "support/scripted_prompts.h"
#include "support/temp_program_folder.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QUrl>

namespace brindle::test {

class FixedInstance final : public SingleInstance {
public:
    bool claim() override { return onlyCopy; }
    bool onlyCopy = true;
};

// The chat window over a temporary program folder and recording services.
struct WindowRig {
    ChatWindow *make()
    {
        window = new ChatWindow(ChatWindowServices{settings, prompts, sounds, clock, shell,
                                                   attention, instance, network});
        return window;
    }
    ~WindowRig() { delete window.data(); }

    TempProgramFolder folder;
    SettingsStore settings{folder.path()};
    ScriptedPrompts prompts;
    RecordingSoundOutput output;
    SoundMode soundMode;
    SoundCue sounds{output, folder.path(), soundMode};
    FakeClock clock{QDateTime(QDate(2008, 2, 13), QTime(14, 5, 33))};
    RecordingShell shell;
    RecordingAttention attention;
    FixedInstance instance;
    QNetworkAccessManager network;
    QPointer<ChatWindow> window;
};

} // namespace brindle::test

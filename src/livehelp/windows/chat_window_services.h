#pragma once

class QNetworkAccessManager;

namespace brindle {

class AttentionSink;
class Clock;
class Prompts;
class SettingsStore;
class Shell;
class SingleInstance;
class SoundCue;

// What the chat window is given from outside: the program's services, or fakes in tests.
struct ChatWindowServices {
    SettingsStore &settings;
    Prompts &prompts;
    const SoundCue &sounds;
    const Clock &clock;
    Shell &shell;
    AttentionSink &attention;
    SingleInstance &instance;
    QNetworkAccessManager &network;
};

} // namespace brindle

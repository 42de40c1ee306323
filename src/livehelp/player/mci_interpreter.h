#pragma once

#include "platform/music_output.h"

#include <QString>

namespace brindle {

struct MciCommand;

// Carries out MCI command strings for one music device at a time:
//   open <file> [type MPEGVideo] [alias <name>]
//   play <name> [from <milliseconds>]
//   pause <name>      stop <name>      close <name>
// Every command answers 0 or an mci::Error; mci::errorText() gives its text.
// Verbs and words are matched without regard to case, as are device names.
// Like the platform's own device, "stop" holds the song where it is; only
// "play ... from" moves it.
class MciInterpreter {
public:
    explicit MciInterpreter(MusicOutput &output);
    ~MciInterpreter();
    MciInterpreter(const MciInterpreter &) = delete;
    MciInterpreter &operator=(const MciInterpreter &) = delete;

    int sendString(const QString &command);

    // The name of the open device, or empty.
    QString openDevice() const { return m_device; }

private:
    int open(const MciCommand &command);
    int play(const MciCommand &command);
    int holdOrClose(const MciCommand &command);
    bool isOpenDevice(const QString &name) const;

    MusicOutput &m_output;
    QString m_device;
};

} // namespace brindle

#pragma once

#include "platform/sound_output.h"

#include <QTimer>

#include <chrono>

struct Mix_Chunk;

namespace brindle {

// Plays WAV cues through SDL2_mixer on a single channel: a new cue halts the
// one playing. The audio device is opened for a cue; when it cannot be
// opened, or a file is missing or no WAV, nothing sounds and nothing is
// shown: a cue is never worth an error message, and a machine without a
// device is not asked again. An open device mixes, silence too, on a thread
// of its own many times a second, so once the last cue has sounded and the
// linger time passed without another, the cues give the device back.
class SdlSoundOutput final : public SoundOutput {
public:
    explicit SdlSoundOutput(std::chrono::milliseconds linger = std::chrono::seconds(3));
    ~SdlSoundOutput() override;
    SdlSoundOutput(const SdlSoundOutput &) = delete;
    SdlSoundOutput &operator=(const SdlSoundOutput &) = delete;

    void playWav(const QString &filePath) override;

    // True while the cues hold the device: from a cue, on a machine with
    // audio, until the linger time after the last one.
    bool isOpen() const { return m_state == State::Open; }

private:
    enum class State { Closed, Open, Unavailable };

    bool ensureOpen();
    void releaseChunk();
    void closeOnceQuiet();
    static std::chrono::milliseconds lengthOf(const Mix_Chunk &chunk);

    State m_state = State::Closed;
    Mix_Chunk *m_chunk = nullptr; // the cue on the channel, freed when the next starts
    std::chrono::milliseconds m_linger;
    QTimer m_closeTimer;
};

} // namespace brindle

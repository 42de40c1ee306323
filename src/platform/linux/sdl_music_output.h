#pragma once

#include "platform/music_output.h"

struct _Mix_Music;

namespace brindle {

// Plays music through SDL2_mixer's music stream, which mixes beside the cue
// channel of SdlSoundOutput on the same device. Loading reads no more than the
// file's header; decoding runs in SDL's audio thread as the music plays.
class SdlMusicOutput final : public MusicOutput {
public:
    SdlMusicOutput() = default;
    ~SdlMusicOutput() override;
    SdlMusicOutput(const SdlMusicOutput &) = delete;
    SdlMusicOutput &operator=(const SdlMusicOutput &) = delete;

    LoadResult load(const QString &filePath) override;
    void play() override;
    void playFrom(qint64 milliseconds) override;
    void pause() override;
    void unload() override;

private:
    bool ensureOpen();

    bool m_deviceOpen = false;
    _Mix_Music *m_song = nullptr;
    bool m_started = false; // the song has been played since it was loaded
};

} // namespace brindle

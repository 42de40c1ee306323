#pragma once

#include <QString>

namespace brindle {

// Plays one piece of music at a time, apart from the sound cues: a cue never
// cuts the music, nor the music a cue. Decoding happens in the audio service;
// no call waits for the music.
class MusicOutput {
public:
    enum class LoadResult { Loaded, NoFile, NotMusic, NoDevice };

    virtual ~MusicOutput() = default;

    // Loads a song, replacing (and silencing) the one loaded. A loaded song
    // stands at its start until played.
    virtual LoadResult load(const QString &filePath) = 0;
    // Plays on from where the song stands; a song that has run to its end stays there.
    virtual void play() = 0;
    // Plays from the given point of the song.
    virtual void playFrom(qint64 milliseconds) = 0;
    // Holds the song where it is.
    virtual void pause() = 0;
    // Silences and forgets the song.
    virtual void unload() = 0;
};

} // namespace brindle

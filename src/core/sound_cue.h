#pragma once

#include "core/sound_mode.h"
#include "platform/sound_output.h"

#include <QString>

namespace brindle {

// Plays the WAV cues of the program folder. Playback never blocks: the call
// returns at once and a new cue cuts off the one playing.
class SoundCue {
public:
    SoundCue(SoundOutput &output, QString programFolder, const SoundMode &mode);

    void play(const QString &fileName);      // always
    void playGated(const QString &fileName); // only when the sound mode has cues on

private:
    SoundOutput &m_output;
    QString m_programFolder;
    const SoundMode &m_mode;
};

} // namespace brindle

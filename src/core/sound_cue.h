#pragma once

#include "core/sound_mode.h"
#include "platform/sound_output.h"

#include <QString>

namespace brindle {

// Plays the WAV cues of the program folder. Playback never blocks: the call
// returns at once and a new cue cuts off the one playing. A cue holds no state
// of its own, so playing is const: a window given a read-only cue can sound it
// and change nothing of the program.
class SoundCue {
public:
    SoundCue(SoundOutput &output, QString programFolder, const SoundMode &mode);

    void play(const QString &fileName) const;      // always
    void playGated(const QString &fileName) const; // only when the sound mode has cues on

private:
    SoundOutput &m_output;
    QString m_programFolder;
    const SoundMode &m_mode;
};

} // namespace brindle

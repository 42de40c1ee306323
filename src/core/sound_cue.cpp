#include "core/sound_cue.h"

#include "core/program_file.h"

namespace brindle {

SoundCue::SoundCue(SoundOutput &output, QString programFolder, const SoundMode &mode)
    : m_output(output), m_programFolder(std::move(programFolder)), m_mode(mode)
{
}

void SoundCue::play(const QString &fileName) const
{
    m_output.playWav(ProgramFile::resolve(m_programFolder, fileName));
}

void SoundCue::playGated(const QString &fileName) const
{
    if (m_mode.cuesOn())
        play(fileName);
}

} // namespace brindle

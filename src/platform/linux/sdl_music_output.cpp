#include "platform/linux/sdl_music_output.h"

#include "platform/linux/sdl_audio_device.h"

#include <QFile>
#include <QFileInfo>

#include <SDL_mixer.h>

namespace brindle {

SdlMusicOutput::~SdlMusicOutput()
{
    unload();
    if (m_deviceOpen)
        SdlAudioDevice::release();
}

bool SdlMusicOutput::ensureOpen()
{
    // Unlike a cue, a song the user asked for is worth another try: a headset
    // plugged in since the last attempt makes the device appear.
    if (!m_deviceOpen)
        m_deviceOpen = SdlAudioDevice::acquire();
    return m_deviceOpen;
}

MusicOutput::LoadResult SdlMusicOutput::load(const QString &filePath)
{
    unload();
    if (!QFileInfo(filePath).isFile())
        return LoadResult::NoFile;
    if (!ensureOpen())
        return LoadResult::NoDevice;
    m_song = Mix_LoadMUS(QFile::encodeName(filePath).constData());
    return m_song ? LoadResult::Loaded : LoadResult::NotMusic;
}

void SdlMusicOutput::play()
{
    if (!m_song)
        return;
    if (!m_started) {
        playFrom(0);
    } else if (Mix_PausedMusic()) {
        Mix_ResumeMusic();
    }
    // Otherwise it sounds already, or it has run to its end and stays there.
}

void SdlMusicOutput::playFrom(qint64 milliseconds)
{
    if (!m_song)
        return;
    m_started = true;
    Mix_PlayMusic(m_song, 0);
    Mix_ResumeMusic(); // a restart of a held song sounds at once
    if (milliseconds > 0)
        Mix_SetMusicPosition(double(milliseconds) / 1000.0);
}

void SdlMusicOutput::pause()
{
    if (m_song)
        Mix_PauseMusic();
}

void SdlMusicOutput::unload()
{
    if (!m_song)
        return;
    // The stream is read in the audio thread; it may be freed only once halted.
    Mix_HaltMusic();
    Mix_FreeMusic(m_song);
    m_song = nullptr;
    m_started = false;
}

} // namespace brindle

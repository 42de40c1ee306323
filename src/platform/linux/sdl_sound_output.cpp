#include "platform/linux/sdl_sound_output.h"

#include "platform/linux/sdl_audio_device.h"

#include <QFile>
#include <QFileInfo>

#include <SDL.h>
#include <SDL_mixer.h>

namespace brindle {

namespace {
constexpr int kCueChannel = 0;
} // namespace

SdlSoundOutput::~SdlSoundOutput()
{
    if (m_state != State::Open)
        return;
    Mix_HaltChannel(kCueChannel);
    releaseChunk();
    SdlAudioDevice::release();
}

bool SdlSoundOutput::ensureOpen()
{
    if (m_state == State::Closed) {
        // Tried once only: a machine without a device stays silent without
        // paying for the attempt again on every cue.
        m_state = State::Unavailable;
        if (!SdlAudioDevice::acquire())
            return false;
        Mix_AllocateChannels(1);
        m_state = State::Open;
    }
    return m_state == State::Open;
}

void SdlSoundOutput::releaseChunk()
{
    if (m_chunk) {
        Mix_FreeChunk(m_chunk);
        m_chunk = nullptr;
    }
}

void SdlSoundOutput::playWav(const QString &filePath)
{
    if (!QFileInfo(filePath).isFile() || !ensureOpen())
        return;
    Mix_Chunk *next = Mix_LoadWAV(QFile::encodeName(filePath).constData());
    if (!next)
        return; // not a sound file: the cue playing goes on
    // The chunk of the cue playing may be freed only once its channel is halted.
    Mix_HaltChannel(kCueChannel);
    releaseChunk();
    m_chunk = next;
    Mix_PlayChannel(kCueChannel, m_chunk, 0);
}

} // namespace brindle

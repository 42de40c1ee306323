/*
 * Keeps at most one cue loaded and ties the shared audio device to it. playWav opens the device
 * when needed, swaps the chunk on the channel and arms a single-shot timer. When that fires on a
 * silent channel, chunk and device are given back, and the next cue opens the device anew.
 */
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

SdlSoundOutput::SdlSoundOutput(std::chrono::milliseconds linger) : m_linger(linger)
{
    m_closeTimer.setSingleShot(true);
    QObject::connect(&m_closeTimer, &QTimer::timeout, [this] { closeOnceQuiet(); });
}

SdlSoundOutput::~SdlSoundOutput()
{
    // In the other two states neither a chunk nor the device is held.
    if (m_state != State::Open)
        return;
    Mix_HaltChannel(kCueChannel);
    releaseChunk();
    SdlAudioDevice::release();
}

bool SdlSoundOutput::ensureOpen()
{
    if (m_state == State::Closed) {
        // A machine without a device stays silent without paying for the
        // attempt again on every cue.
        m_state = State::Unavailable;
        if (!SdlAudioDevice::acquire())
            return false;
        Mix_AllocateChannels(1);
        m_state = State::Open;
    }
    return m_state == State::Open;
}

std::chrono::milliseconds SdlSoundOutput::lengthOf(const Mix_Chunk &chunk)
{
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels))
        return {};
    // Loading converted the chunk to the device's format, so the device's rate applies: 44100 Hz,
    // 2 channels and 16 bits make 176400 bytes a second, and 88200 bytes last 500 ms.
    const qint64 bytesPerSecond = qint64(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    return std::chrono::milliseconds(bytesPerSecond > 0 ? qint64(chunk.alen) * 1000 / bytesPerSecond
                                                        : 0);
}

void SdlSoundOutput::closeOnceQuiet()
{
    if (m_state != State::Open)
        return;
    // A cue still sounding puts the closing off by another linger time.
    if (Mix_Playing(kCueChannel)) {
        m_closeTimer.start(m_linger);
        return;
    }
    releaseChunk();
    SdlAudioDevice::release();
    m_state = State::Closed;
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
    // The file is checked first, so a missing one never opens the device.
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
    // Restarting the timer drops the previous cue's deadline.
    m_closeTimer.start(lengthOf(*m_chunk) + m_linger);
}

} // namespace brindle

#include "platform/linux/sdl_audio_device.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace brindle {

namespace {
// CD rate: music keeps its treble, and the cues are converted up on loading.
constexpr int kSampleRate = 44100;
constexpr int kBufferFrames = 1024;
} // namespace

bool SdlAudioDevice::acquire()
{
    // Qt owns the process's signals; SDL must not turn SIGTERM into its own events.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(kSampleRate, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void SdlAudioDevice::release()
{
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace brindle

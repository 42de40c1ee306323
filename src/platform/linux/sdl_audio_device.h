#pragma once

namespace brindle {

// The one audio device that the sound cues and the music share. SDL_mixer
// counts its openings when they ask for the same sample format and channel
// count, so every user opens it through here with one format and closes it once
// for each successful opening: the device stays open while anyone holds it.
class SdlAudioDevice {
public:
    // Opens the device (or joins its opening); false when the machine has none.
    static bool acquire();
    // Gives back one successful acquire().
    static void release();
};

} // namespace brindle

#pragma once

#include "core/settings_schema.h"
#include "core/settings_store.h"
#include "core/sound_mode.h"

#include <QString>

namespace brindle {

// Carries the sound mode between runs through "audio.txt": read at start-up,
// written when the user picks an option, and written with the exit rule when
// the program ends.
class SoundOptions {
public:
    SoundOptions(SettingsStore &settings, SoundMode &mode);

    static QString fileName() { return settings_schema::soundMode.name(); }

    // The mode from "audio.txt"; no value or an empty one gives "ONPerm", any
    // other text is the mode as it stands.
    void load();
    // The user picked an option: store it, then the mode takes it.
    void choose(const QString &value);
    // The program ends: a temporary choice turns into the opposite permanent one.
    bool storeAtExit();

    const SoundMode &mode() const { return m_mode; }

private:
    SettingsStore &m_settings;
    SoundMode &m_mode;
};

} // namespace brindle

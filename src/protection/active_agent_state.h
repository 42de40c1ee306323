#pragma once

#include "core/setting_values.h"

#include <QString>

namespace brindle {

class SettingsStore;

// Whether the Active Agent rescans the default location every second, as
// stored in "realtime.txt" and shown on the Main page and in its console.
class ActiveAgentState {
public:
    static QString runningStatusLine();

    // Start-up: the state comes from the file; anything but exactly "OFF"
    // (an empty or missing file included) runs the agent.
    void load(const SettingsStore &settings);

    // The console's switches: the state and both status texts become on or off.
    void switchTo(bool on);
    // Writes the state to "realtime.txt"; the next start begins with it.
    bool store(SettingsStore &settings) const;

    const OnOff &state() const { return m_state; }
    bool running() const { return m_running; }
    // The Main page's status line under "Active Agent Status:".
    QString statusLine() const { return m_statusLine; }
    // "ON" or "OFF" in the console.
    QString consoleStatus() const { return OnOff::of(m_running).text(); }

private:
    OnOff m_state;
    QString m_statusLine;
    bool m_running = false;
};

} // namespace brindle

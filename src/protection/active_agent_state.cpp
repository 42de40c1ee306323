/*
 * Turns the stored on/off word into a running flag and a status line, and back again. load()
 * counts whatever is not off as running, while switchTo() replaces all three members together so
 * that they agree.
 */
#include "protection/active_agent_state.h"

#include "core/settings_store.h"

namespace brindle {

QString ActiveAgentState::runningStatusLine()
{
    return QStringLiteral("ON: Realtime protection is currently scanning your PC. To check on its "
                          "status, press the scan in progress button.");
}

void ActiveAgentState::load(const SettingsStore &settings)
{
    settings.read(settings_schema::activeAgent, m_state);
    // The stored text itself is the line, unless it is "ON".
    m_statusLine = m_state.isOn() ? runningStatusLine() : m_state.text();
    m_running = !m_state.isOff();
}

void ActiveAgentState::switchTo(bool on)
{
    m_state = OnOff::of(on);
    // After a switch the line is the bare word, not the long sentence load() gives for on.
    m_statusLine = m_state.text();
    m_running = on;
}

bool ActiveAgentState::store(SettingsStore &settings) const
{
    return settings.write(settings_schema::activeAgent, m_state);
}

} // namespace brindle

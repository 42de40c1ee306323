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
    settings.readValueInto(QStringLiteral("realtime.txt"), m_state);
    m_statusLine = m_state;
    if (m_state == u"ON")
        m_statusLine = runningStatusLine();
    m_running = m_statusLine != u"OFF";
}

void ActiveAgentState::switchTo(const QString &state)
{
    m_state = state;
    m_statusLine = state;
    m_running = state == u"ON";
}

bool ActiveAgentState::store(SettingsStore &settings) const
{
    return settings.writeValue(QStringLiteral("realtime.txt"), m_state);
}

} // namespace brindle

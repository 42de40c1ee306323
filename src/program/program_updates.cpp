// The program's automatic updates and its Firewall: the update countdown
// with its window's commands, and the connection blocker's poll.
#include "program/program.h"

#include "firewall/connection_blocker.h"
#include "firewall/firewall_narrator.h"
#include "update/definition_updater.h"

#include <QTimer>

namespace brindle {

namespace {

// A table without connections, for a program given no TCP table.
class NoConnections final : public TcpTable {
public:
    Read read() override { return {}; }
    Deletion deleteRow(const TcpRow &) override { return {Deletion::Outcome::Gone, {}}; }
    bool mayDeleteRows() const override { return false; }
};

} // namespace

void Program::followAutoUpdate()
{
    m_autoUpdateTimer = new QTimer(this);
    m_autoUpdateTimer->setObjectName(QStringLiteral("TimerAutoDate"));
    m_autoUpdateTimer->setInterval(1000);
    connect(m_autoUpdateTimer, &QTimer::timeout, this, &Program::tickAutoUpdate);
}

void Program::tickAutoUpdate()
{
    if (m_autoUpdate.tick() == AutoUpdateSchedule::Tick::UpdateDue) {
        // The countdown at zero has stopped: the timer stops while the update
        // starts, then counts the full interval again.
        followTimers();
        Q_EMIT autoUpdateDue();
        m_autoUpdate.rearm();
    }
    autoUpdateMoved();
}

void Program::autoUpdateMoved()
{
    followTimers();
    Q_EMIT autoUpdateChanged();
}

void Program::openAutoUpdateFromUpdater()
{
    m_autoUpdate.openFromUpdater(m_services.settings);
    autoUpdateMoved();
}

void Program::activateAutoUpdateWindow()
{
    m_autoUpdate.activate();
    autoUpdateMoved();
}

void Program::chooseUpdateInterval(Period interval)
{
    m_autoUpdate.chooseInterval(interval, m_services.settings);
    autoUpdateMoved();
}

void Program::deactivateAutoUpdates()
{
    m_autoUpdate.deactivate(m_services.settings);
    autoUpdateMoved();
}

void Program::exitAutoUpdateWindow()
{
    m_autoUpdate.exitWindow();
    autoUpdateMoved();
}

void Program::closeAutoUpdateWindow()
{
    m_autoUpdate.save(m_services.settings);
}

void Program::buildConnectionBlocker()
{
    TcpTable *table = m_services.tcpTable;
    if (!table) {
        m_noConnections = std::make_unique<NoConnections>();
        table = m_noConnections.get();
    }
    m_firewallTimer = new QTimer(this);
    m_firewallTimer->setObjectName(QStringLiteral("Timer3"));
    m_firewallTimer->setInterval(ConnectionBlocker::kPollIntervalMs);
    connect(m_firewallTimer, &QTimer::timeout, this, &Program::tickFirewall);
    // The table is read on a worker thread: a machine with thousands of
    // connections takes longer to list than the window may wait.
    m_blocker = std::make_unique<ConnectionBlocker>(
        ConnectionBlocker::Services{*table, m_blacklists, m_services.clock, QLocale::system(), true,
                                    m_services.firewallHelper});
    m_firewallNarrator = std::make_unique<FirewallNarrator>(*m_blocker);
    m_firewallNarrator->speakThrough(m_firewallStatusBox, m_soundCue, m_services.prompts);
    connect(m_blocker.get(), &ConnectionBlocker::pollEnabledChanged, this, &Program::followTimers);
}

void Program::tickFirewall()
{
    m_blocker->poll();
}

void Program::turnFirewallOn()
{
    m_blocker->turnBlockerOn();
}

void Program::startDefinitionUpdate()
{
    m_definitionUpdater->startUpdate();
}

void Program::closeUpdater()
{
    m_definitionUpdater->close();
}

void Program::turnFirewallOff()
{
    m_blocker->turnBlockerOff();
}

void Program::loadBlacklist(BlacklistCategory category)
{
    m_blocker->loadBlacklist(category);
}

void Program::unloadBlacklist(BlacklistCategory category)
{
    m_blacklists.unloadBlacklist(category);
}

void Program::unloadAllBlacklists()
{
    m_blacklists.unloadAllBlacklists();
}

void Program::followTimers()
{
    setTimerRunning(m_autoUpdateTimer, !m_exiting && m_autoUpdate.timerRunning());
    setTimerRunning(m_firewallTimer, !m_exiting && m_blocker->pollEnabled());
}

} // namespace brindle

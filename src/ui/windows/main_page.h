#pragma once

#include <QWidget>

class QLabel;

namespace brindle {

class LinkButton;
struct StartupState;
class TwipsLayout;

// The Main page: six sections of information lines about the definitions,
// the last scan, the schedules, the Active Agent, the Firewall and Live Help,
// with the links that lead to their windows.
class MainPage : public QWidget {
    Q_OBJECT
public:
    MainPage(const TwipsLayout &layout, QWidget *parent);

    // What start-up found; the Active Agent's line comes with setAgentStatusLine().
    void showStartup(const StartupState &state);
    void setLastScanTime(const QString &time);
    void setLastScanTimeVisible(bool visible);
    void setAutoScanLine(const QString &text);
    void setAgentStatusLine(const QString &text);
    void setAgentOffLinkVisible(bool visible);
    // "Blocking before open: ON", "OFF" or "..." beside the agent's line;
    // hidden while no on-access guard is installed.
    void setGuardStatus(const QString &state, bool installed);
    // "Firewall status: ON" or "... OFF", and the link that turns it on.
    void setFirewallStatus(const QString &status, bool activationLinkVisible);
    // The chat's nickname window switched Live Help off.
    void setLiveHelpOff();

Q_SIGNALS:
    void scheduleWindowRequested(bool withCue);
    void agentConsoleRequested();
    void agentOffLinkClicked();
    void firewallRequested();
    void licenceRequested();
    // The settings window, also reached from "Help / Options".
    void settingsRequested();

private:
    void buildLeftColumn(const TwipsLayout &layout);
    void buildRightColumn(const TwipsLayout &layout);

    QLabel *m_databaseDate = nullptr;
    QLabel *m_protectionLine = nullptr;
    QLabel *m_lastScanTime = nullptr;
    LinkButton *m_autoScanLine = nullptr;
    LinkButton *m_agentOffLink = nullptr;
    LinkButton *m_agentStatusLine = nullptr;
    LinkButton *m_guardStatus = nullptr;
    QLabel *m_firewallStatus = nullptr;   // Label40
    LinkButton *m_firewallLink = nullptr; // Label41
    QLabel *m_liveHelpStatus = nullptr;   // Label105
};

} // namespace brindle

#pragma once

#include "core/windows/secondary_window.h"

class QCheckBox;

namespace brindle {

class ActiveAgentState;
class GuardService;

// The Active Agent console: shows whether realtime protection runs and
// switches it on or off.
class ActiveAgentConsole : public SecondaryWindow {
    Q_OBJECT
public:
    ActiveAgentConsole(const ActiveAgentState &state, QWidget *parent);
    void refresh();
    // Shows and switches the blocking of detected files before they open
    // (the service), when it is installed.
    void followGuard(const GuardService &guard);

Q_SIGNALS:
    void switchRequested(bool on);
    // The user clicked the blocking before open on or off.
    void guardSwitchRequested(bool on);
    // "Exit Active Agent": the state is stored, then the console closes.
    void exitRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    const ActiveAgentState &m_state;
    QLabel *m_status = nullptr;
    QCheckBox *m_guardSwitch = nullptr;
    QLabel *m_guardStatus = nullptr;
};

} // namespace brindle

#pragma once

#include <QObject>
#include <QString>

class QProcess;

namespace brindle {

// The on-access protection service of the user (brindle-guard@USER), as the
// program sees it: whether it runs (systemctl is-active) and the switch that
// turns it on or off (brindle-guard-switch through pkexec, which asks for
// an administrator's password). Asks without blocking; tells each new state.
class GuardService : public QObject {
    Q_OBJECT
public:
    enum class State { Unknown, Off, On, Switching };

    // The programs it runs: tests give scripts of their own.
    struct Commands {
        QString systemctl;
        QString pkexec;
        QString switchProgram; // the installed brindle-guard-switch
        QString unit;          // brindle-guard@USER.service
    };
    // Those of an installed copy, for the user running the program.
    static Commands installedCommands();

    explicit GuardService(Commands commands, QObject *parent = nullptr);

    State state() const { return m_state; }
    // For the console: "ON", "OFF", "..." while it switches or is not known.
    QString stateText() const;
    // Whether the switch is installed at all.
    bool isInstalled() const;

    void refresh();
    void turn(bool on);

Q_SIGNALS:
    void stateChanged(GuardService::State state);
    // The switch did not turn it (refused, cancelled or failed).
    void switchFailed();

private:
    void setState(State state);

    Commands m_commands;
    State m_state = State::Unknown;
    QProcess *m_asking = nullptr;
};

} // namespace brindle

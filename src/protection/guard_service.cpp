/*
 * Runs two outside programs without blocking and turns the way they end into a state. refresh()
 * asks systemctl whether the unit is active; turn() runs the switch through pkexec and then calls
 * refresh(), so On and Off come from systemctl and not from the switch's exit code. setState()
 * announces a state when it differs from the last one.
 */
#include "protection/guard_service.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

#include <pwd.h>
#include <unistd.h>

namespace brindle {

GuardService::Commands GuardService::installedCommands()
{
    // Without an entry for the user id the name stays empty and the unit becomes
    // "brindle-guard@.service".
    const passwd *user = ::getpwuid(::getuid());
    const QString name = user ? QString::fromLocal8Bit(user->pw_name) : QString();
    // Beside the program in the build tree, where it is looked for first.
    QString switchProgram =
        QCoreApplication::applicationDirPath() + QStringLiteral("/brindle-guard-switch");
    if (!QFileInfo(switchProgram).isExecutable())
        switchProgram = QStringLiteral("/usr/libexec/brindle/brindle-guard-switch");
    return Commands{QStringLiteral("/usr/bin/systemctl"), QStringLiteral("/usr/bin/pkexec"),
                    switchProgram,
                    QStringLiteral("brindle-guard@") + name + QStringLiteral(".service")};
}

GuardService::GuardService(Commands commands, QObject *parent)
    : QObject(parent), m_commands(std::move(commands))
{
}

QString GuardService::stateText() const
{
    switch (m_state) {
    case State::On:
        return QStringLiteral("ON");
    case State::Off:
        return QStringLiteral("OFF");
    case State::Unknown:
    case State::Switching:
        break;
    }
    return QStringLiteral("...");
}

bool GuardService::isInstalled() const
{
    return QFileInfo(m_commands.switchProgram).isExecutable();
}

void GuardService::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void GuardService::refresh()
{
    // m_asking is also the mark of a running query, so both handlers below must set it back to
    // null or no later refresh would start.
    if (m_asking)
        return; // its end asks again
    m_asking = new QProcess(this);
    // The process is the sender of this signal, so it is deleted later, from the event loop, and
    // not inside its own handler.
    connect(m_asking, &QProcess::finished, this, [this](int exitCode, QProcess::ExitStatus status) {
        m_asking->deleteLater();
        m_asking = nullptr;
        // is-active: 0 when it runs; anything else, it does not.
        setState(status == QProcess::NormalExit && exitCode == 0 ? State::On : State::Off);
    });
    connect(m_asking, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A process that crashes reports an error and finished() too; one that never started
        // reports the error alone. Handling other errors here would clear m_asking before the
        // finished handler uses it.
        if (error != QProcess::FailedToStart)
            return;
        m_asking->deleteLater();
        m_asking = nullptr;
        setState(State::Off);
    });
    m_asking->start(m_commands.systemctl,
                    {QStringLiteral("is-active"), QStringLiteral("--quiet"), m_commands.unit});
}

void GuardService::turn(bool on)
{
    // A second switch during the first would open another password prompt.
    if (m_state == State::Switching)
        return;
    setState(State::Switching);
    auto *switching = new QProcess(this);
    // Reached once for each switch: by finished() if the program started, by FailedToStart if it
    // did not.
    const auto done = [this, switching](bool turned) {
        switching->deleteLater();
        if (!turned)
            Q_EMIT switchFailed();
        // Set without a signal, so watchers keep showing the switching until systemctl answers.
        // That answer, On or Off, differs from Unknown and is therefore announced, also when a
        // failed switch left the service as it was.
        m_state = State::Unknown;
        refresh();
    };
    connect(switching, &QProcess::finished, this,
            [done](int exitCode, QProcess::ExitStatus status) {
                // The exit code means something after a normal exit alone, so a crash counts as a
                // failure whatever the code says.
                done(status == QProcess::NormalExit && exitCode == 0);
            });
    connect(switching, &QProcess::errorOccurred, this, [done](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            done(false);
    });
    switching->start(m_commands.pkexec,
                     {m_commands.switchProgram, on ? QStringLiteral("on") : QStringLiteral("off")});
}

} // namespace brindle

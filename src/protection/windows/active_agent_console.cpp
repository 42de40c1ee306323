/*
 * Shows two switches, the agent's and, where it is installed, the guard service's, and changes
 * neither itself. Clicks leave as signals for the owner to act on. What is shown comes back by two
 * ways: refresh() copies the agent's state when called or when the window is shown, while the
 * guard row follows the service's stateChanged signal.
 */
#include "protection/windows/active_agent_console.h"

#include "core/windows/picture_button.h"
#include "protection/active_agent_state.h"
#include "protection/guard_service.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <QLabel>

namespace brindle {

ActiveAgentConsole::ActiveAgentConsole(const ActiveAgentState &state, QWidget *parent)
    : SecondaryWindow(QStringLiteral("realtime"),
                      QStringLiteral(" Active Agent  Realtime Protection Console"), parent),
      m_state(state)
{
    addText(QStringLiteral("Label1"),
            QStringLiteral("Active Agent Realtime Protection Console: Here you can toggle realtime "
                           "protection on or off. "));
    m_status = addValue(QStringLiteral("Status of Active Agent Realtime Protection:"),
                        QStringLiteral("Label4"));
    auto *on = addButton(QStringLiteral("Image1"), QStringLiteral("Turn Realtime Protection ON"));
    auto *off = addButton(QStringLiteral("Image3"), QStringLiteral("Turn Realtime Protection OFF"));
    auto *exit = addButton(QStringLiteral("Image2"), QStringLiteral("Exit Active Agent"));
    addText(
        QStringLiteral("Label3"),
        QStringLiteral("Note: If you want to stop real time protection. Pressing the stop button "
                       "in the antivirus screen will not work. You MUST toggle it off/on here."));
    // The state is held as a const reference, so a click does not change the label; the owner
    // switches the state and then calls refresh().
    connect(on, &QPushButton::clicked, this, [this] { Q_EMIT switchRequested(true); });
    connect(off, &QPushButton::clicked, this, [this] { Q_EMIT switchRequested(false); });
    connect(exit, &QPushButton::clicked, this, [this] {
        // Sent before close(), so that a directly connected receiver has stored the state by the
        // time the window closes.
        Q_EMIT exitRequested();
        close();
    });
    refresh();
}

void ActiveAgentConsole::refresh()
{
    m_status->setText(m_state.consoleStatus());
}

void ActiveAgentConsole::followGuard(const GuardService &guard)
{
    // A second call finds the row in place and adds no other. While the switch is not installed
    // nothing is built, and a later call can still add the row.
    if (m_guardSwitch || !guard.isInstalled())
        return;
    m_guardSwitch = new QCheckBox(QStringLiteral("Block detected files before they open"), this);
    m_guardSwitch->setObjectName(QStringLiteral("GuardSwitch"));
    m_guardSwitch->setAccessibleName(m_guardSwitch->text());
    m_column->addWidget(m_guardSwitch);
    m_guardStatus =
        addValue(QStringLiteral("Blocking before open:"), QStringLiteral("GuardStatus"));
    // Holds the guard by reference and is run by the guard's own signal, so it is not called after
    // the guard is gone; the console as context ends the connection if the window goes first.
    const auto show = [this, &guard] {
        // A click ticks the box before anything has been switched. This sets it back to the real
        // state: unticked, greyed and "..." while switching, then ticked with "ON" or left
        // unticked with "OFF". The blocker keeps these corrections from going out as changes of
        // the box.
        const QSignalBlocker quiet(m_guardSwitch);
        m_guardSwitch->setChecked(guard.state() == GuardService::State::On);
        m_guardSwitch->setEnabled(guard.state() != GuardService::State::Switching);
        m_guardStatus->setText(guard.stateText());
    };
    connect(&guard, &GuardService::stateChanged, this, show);
    // Clicked, not toggled: only the user's own click asks for the password.
    connect(m_guardSwitch, &QCheckBox::clicked, this, &ActiveAgentConsole::guardSwitchRequested);
    // The signal tells of changes alone, so the row needs this first call to start with the
    // present state.
    show();
}

void ActiveAgentConsole::showEvent(QShowEvent *event)
{
    // The state may have changed while the window was hidden, so the label is brought up to date
    // before it is seen.
    refresh();
    SecondaryWindow::showEvent(event);
}

} // namespace brindle

/*
 * Shows the agent's state in one label and turns button clicks into signals. It holds the state by
 * const reference and does not change it: whoever receives switchRequested() makes the switch, and
 * the label follows at the next refresh(). The state object must outlive this window.
 */
#include "protection/windows/active_agent_console.h"

#include "core/windows/picture_button.h"
#include "protection/active_agent_state.h"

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
    connect(on, &QPushButton::clicked, this, [this] { Q_EMIT switchRequested(true); });
    connect(off, &QPushButton::clicked, this, [this] { Q_EMIT switchRequested(false); });
    connect(exit, &QPushButton::clicked, this, [this] {
        // Sent before closing, so that a directly connected receiver has run by the time the
        // window closes.
        Q_EMIT exitRequested();
        close();
    });
    // Writes to m_status, so it must come after that label is made.
    refresh();
}

void ActiveAgentConsole::refresh()
{
    m_status->setText(m_state.consoleStatus());
}

void ActiveAgentConsole::showEvent(QShowEvent *event)
{
    // The state can change while the window is hidden, so the label is brought up to date at each
    // showing.
    refresh();
    SecondaryWindow::showEvent(event);
}

} // namespace brindle

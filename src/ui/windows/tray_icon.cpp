/*
 * Shows the program's protection in the desktop tray and passes the user's clicks on. The
 * constructor builds the menu once; after that refresh() rewrites its state lines, check mark,
 * icon and tool tip from one protection summary, when the program reports a change and when the
 * menu opens. Commands go straight to the program, while requests for the window or a scan leave
 * as signals for the owner to connect.
 */
#include "ui/windows/tray_icon.h"

#include "program/program.h"

#include <QApplication>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QSystemTrayIcon>

namespace brindle {

namespace {

// A shield, drawn: green while everything guards, amber when something is
// off. The theme's icon is used where the package installed it.
QIcon shieldIcon(bool weakened)
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline runs clockwise from the top point; the right and left curves mirror each other
    // about x = 16.
    QPainterPath shield;
    shield.moveTo(16, 2);
    shield.lineTo(28, 7);
    shield.cubicTo(28, 19, 23, 26, 16, 30);
    shield.cubicTo(9, 26, 4, 19, 4, 7);
    shield.closeSubpath();
    painter.setPen(QPen(QColor(0x1d, 0x2b, 0x3a), 2));
    painter.setBrush(weakened ? QColor(0xe0, 0x9a, 0x1e) : QColor(0x2e, 0x9e, 0x4f));
    painter.drawPath(shield);
    // The painter must let go of the pixmap before the icon takes it.
    painter.end();
    return QIcon(picture);
}

} // namespace

TrayIcon::TrayIcon(Program &program, QObject *parent) : QObject(parent), m_program(program)
{
    m_menu = new QMenu;
    m_menu->setObjectName(QStringLiteral("TrayMenu"));
    m_icon = new QSystemTrayIcon(this);
    m_icon->setObjectName(QStringLiteral("TrayIcon"));
    buildMenu();
    m_icon->setContextMenu(m_menu);
    connect(m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                // Other reasons, such as the context click that opens the menu, raise no window.
                if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick)
                    Q_EMIT windowRequested();
            });
    connect(&program, &Program::protectionChanged, this, &TrayIcon::refresh);
    // The definitions' age moves with the clock: read again whenever the menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, &TrayIcon::refresh);
    // Needs the actions from buildMenu(); this fills the blank state lines before the icon is
    // first shown.
    refresh();
}

TrayIcon::~TrayIcon()
{
    delete m_menu; // a menu has no parent object to end it
}

void TrayIcon::buildMenu()
{
    // The state lines at the top, for reading only.
    for (int line = 0; line < 4; ++line) {
        QAction *state = m_menu->addAction(QString());
        state->setEnabled(false);
        m_stateLines.append(state);
    }
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("Open Brindle")), &QAction::triggered, this,
            &TrayIcon::windowRequested);
    connect(m_menu->addAction(QStringLiteral("Start Scan")), &QAction::triggered, this,
            &TrayIcon::startScanRequested);
    m_agentAction = m_menu->addAction(QStringLiteral("Active Agent"));
    m_agentAction->setCheckable(true);
    // triggered comes from the user's choice, not from setChecked(), so refresh() can set the mark
    // without switching the agent again.
    connect(m_agentAction, &QAction::triggered, &m_program, &Program::switchActiveAgent);
    m_menu->addSeparator();
    connect(m_menu->addAction(QStringLiteral("Exit Program")), &QAction::triggered, &m_program,
            &Program::exitProgram);
}

void TrayIcon::refresh()
{
    const ProtectionSummary summary = m_program.protectionSummary();
    const QStringList lines = summary.lines(QDateTime::currentDateTime());
    // Lines without text are hidden: with three texts the fourth action disappears. A fifth text
    // would appear in the tool tip only.
    for (qsizetype i = 0; i < m_stateLines.size(); ++i) {
        m_stateLines[i]->setText(i < lines.size() ? lines[i] : QString());
        m_stateLines[i]->setVisible(i < lines.size());
    }
    // A click has already flipped the mark by itself; this puts it back to what the program
    // reports.
    m_agentAction->setChecked(summary.activeAgentOn);
    m_icon->setIcon(QIcon::fromTheme(QStringLiteral("brindle"), shieldIcon(summary.weakened())));
    m_icon->setToolTip(QApplication::applicationName() + u'\n' + lines.join(u'\n'));
}

QString TrayIcon::toolTip() const
{
    return m_icon->toolTip();
}

void TrayIcon::show()
{
    m_icon->show();
}

} // namespace brindle

#include "ui/windows/main_page.h"

#include "core/windows/link_button.h"
#include "core/windows/picture_button.h"
#include "core/windows/theme.h"
#include "core/windows/twips_layout.h"
#include "program/startup.h"

#include <QLabel>

namespace brindle {

using namespace page_measures;

namespace {

constexpr int kColumnWidth = (kContentWidth - 180) / 2;

// Sections stand in two columns; each has a section picture and its lines.
PictureButton *addSection(const TwipsLayout &layout, QWidget *page, const char16_t *objectName,
                          const char16_t *caption, int column, int top)
{
    auto *header = new PictureButton(QString::fromUtf16(objectName), QString::fromUtf16(caption),
                                     PictureButton::Style::Section, page);
    layout.place(header, column * (kColumnWidth + 180), top, kColumnWidth, 300);
    return header;
}

void placeLine(const TwipsLayout &layout, QWidget *line, int column, int top, int height)
{
    layout.place(line, column * (kColumnWidth + 180) + 90, top, kColumnWidth - 90, height);
}

} // namespace

MainPage::MainPage(const TwipsLayout &layout, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MainPage"));
    buildLeftColumn(layout);
    buildRightColumn(layout);
}

void MainPage::buildLeftColumn(const TwipsLayout &layout)
{
    addSection(layout, this, u"Image52", u"Antivirus / Antispyware Database:", 0, 0);
    m_databaseDate = makeLabel(QStringLiteral("Label38"), {}, this);
    placeLine(layout, m_databaseDate, 0, 380, 480);
    m_protectionLine = makeLabel(QStringLiteral("Label102"), {}, this);
    placeLine(layout, m_protectionLine, 0, 900, 480);

    auto *lastScanHeader = addSection(layout, this, u"Image53", u"Time of Last Scan:", 0, 1760);
    connect(lastScanHeader, &QPushButton::clicked, this,
            [this] { Q_EMIT scheduleWindowRequested(true); });
    auto *lastScanCaption =
        makeLabel(QStringLiteral("Label98"), QStringLiteral("Last System Scan Was At:"), this);
    placeLine(layout, lastScanCaption, 0, 2140, 260);
    m_lastScanTime = makeLabel(QStringLiteral("Label99"), {}, this);
    m_lastScanTime->setStyleSheet(QStringLiteral("font-weight: bold;"));
    placeLine(layout, m_lastScanTime, 0, 2420, 300);

    auto *scheduleHeader =
        addSection(layout, this, u"Image54", u"Scheduled Scanning Status:", 0, 3520);
    connect(scheduleHeader, &QPushButton::clicked, this, &MainPage::agentConsoleRequested);
    m_autoScanLine = new LinkButton(QStringLiteral("Label3"), {}, this);
    placeLine(layout, m_autoScanLine, 0, 3900, 720);
    connect(m_autoScanLine, &QPushButton::clicked, this,
            [this] { Q_EMIT scheduleWindowRequested(false); });

    // What only files held before the settings window: reachable from the
    // first page a user sees, not only from the help menu.
    auto *settings =
        new LinkButton(QStringLiteral("SettingsLink"),
                       QStringLiteral("Click here to change the program's settings."), this);
    placeLine(layout, settings, 0, 4620, 300);
    connect(settings, &QPushButton::clicked, this, &MainPage::settingsRequested);
}

void MainPage::buildRightColumn(const TwipsLayout &layout)
{
    addSection(layout, this, u"Image55", u"Active Agent Status:", 1, 0);
    m_agentOffLink = new LinkButton(
        QStringLiteral("Label80"),
        QStringLiteral("Active Agent  is  deactivated. Click here to activate realtime protection"),
        this);
    m_agentOffLink->setTextColour(theme::alert);
    placeLine(layout, m_agentOffLink, 1, 380, 480);
    m_agentStatusLine = new LinkButton(QStringLiteral("Label95"), {}, this);
    placeLine(layout, m_agentStatusLine, 1, 900, 720);
    connect(m_agentStatusLine, &QPushButton::clicked, this, &MainPage::agentConsoleRequested);
    // The console holds its switch: the line leads there.
    m_guardStatus = new LinkButton(QStringLiteral("MainGuardStatus"), {}, this);
    placeLine(layout, m_guardStatus, 1, 1440, 260);
    m_guardStatus->hide();
    connect(m_guardStatus, &QPushButton::clicked, this, &MainPage::agentConsoleRequested);
    connect(m_agentOffLink, &QPushButton::clicked, this, [this] {
        m_agentOffLink->hide();
        Q_EMIT agentOffLinkClicked();
    });

    addSection(layout, this, u"Image56", u"Firewall Status:", 1, 1760);
    m_firewallStatus =
        makeLabel(QStringLiteral("Label40"), QStringLiteral("Firewall status: OFF"), this);
    placeLine(layout, m_firewallStatus, 1, 2140, 260);
    m_firewallLink = new LinkButton(
        QStringLiteral("Label41"),
        QStringLiteral("Firewall  is currently deactivated, click here to activate it."), this);
    placeLine(layout, m_firewallLink, 1, 2420, 480);
    connect(m_firewallLink, &QPushButton::clicked, this, &MainPage::firewallRequested);

    addSection(layout, this, u"Image57", u"Live Help Status:", 1, 3520);
    m_liveHelpStatus =
        makeLabel(QStringLiteral("Label105"), QStringLiteral("Live Help status: OFF"), this);
    placeLine(layout, m_liveHelpStatus, 1, 3900, 260);
    auto *licence =
        new LinkButton(QStringLiteral("Label104"),
                       QStringLiteral("Click Here To Read The End User Licence Agreement"), this);
    placeLine(layout, licence, 1, 4180, 480);
    connect(licence, &QPushButton::clicked, this, &MainPage::licenceRequested);
}

void MainPage::showStartup(const StartupState &state)
{
    // The stored time as it is, blanks and all; only the line end the writer
    // put after it goes, since a one-line label would show it as an empty line.
    QString lastScanTime = state.lastScanTime;
    if (lastScanTime.endsWith(u'\n'))
        lastScanTime.chop(1);
    if (lastScanTime.endsWith(u'\r'))
        lastScanTime.chop(1);
    m_lastScanTime->setText(lastScanTime);
    m_lastScanTime->setVisible(true);
    m_databaseDate->setText(state.databaseDateLine);
    m_protectionLine->setText(state.protectionLine);
    m_autoScanLine->setCaption(state.autoScanLabel);
    m_agentOffLink->hide();
}

void MainPage::setLiveHelpOff()
{
    m_liveHelpStatus->setText(QStringLiteral("Live Help status: OFF"));
}

void MainPage::setLastScanTime(const QString &time)
{
    m_lastScanTime->setText(time);
}

void MainPage::setLastScanTimeVisible(bool visible)
{
    m_lastScanTime->setVisible(visible);
}

void MainPage::setAutoScanLine(const QString &text)
{
    m_autoScanLine->setCaption(text);
}

void MainPage::setAgentStatusLine(const QString &text)
{
    m_agentStatusLine->setCaption(text);
}

void MainPage::setGuardStatus(const QString &state, bool installed)
{
    m_guardStatus->setCaption(QStringLiteral("Blocking before open: ") + state);
    m_guardStatus->setVisible(installed);
}

void MainPage::setAgentOffLinkVisible(bool visible)
{
    m_agentOffLink->setVisible(visible);
}

void MainPage::setFirewallStatus(const QString &status, bool activationLinkVisible)
{
    m_firewallStatus->setText(status);
    m_firewallLink->setVisible(activationLinkVisible);
}

} // namespace brindle

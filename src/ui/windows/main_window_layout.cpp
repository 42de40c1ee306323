// The main window's regions and pages: where every control stands and what
// it is called. What the controls do lives in main_window.cpp.
#include "ui/windows/main_window.h"

#include "core/windows/link_button.h"
#include "core/windows/picture_button.h"
#include "core/windows/theme.h"
#include "firewall/windows/blacklist_options_panel.h"
#include "firewall/windows/firewall_page.h"
#include "program/program.h"
#include "results/windows/scan_setup_page.h"
#include "scan/windows/scan_page.h"
#include "ui/windows/banner.h"
#include "ui/windows/main_page.h"

namespace brindle {

using namespace page_measures;

// ---------------------------------------------------------------- layout

void MainWindow::buildFrame()
{
    setFixedSize(m_layout.px(kWindowWidth), m_layout.px(kWindowHeight));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, theme::page);
    setPalette(background);

    m_banner = new Banner(this);
    m_layout.place(m_banner, 0, 0, kWindowWidth, 1440);

    buildBar();
    buildLeftMenu();
    buildTabs();
    buildPages();
    setArrangement(Arrangement::Full);
}

void MainWindow::buildBar()
{
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("Image6"));
    m_bar->setAutoFillBackground(true);
    QPalette barColours = m_bar->palette();
    barColours.setColor(QPalette::Window, QColor(0xdd, 0xe5, 0xef));
    m_bar->setPalette(barColours);

    using Style = PictureButton::Style;
    m_stopScan =
        new PictureButton(QStringLiteral("Image1"), QStringLiteral("Stop Scan"), Style::Bar, m_bar);
    m_saveStatusLog = new PictureButton(QStringLiteral("Image12"),
                                        QStringLiteral("Save Status Log"), Style::Bar, m_bar);
    m_clearStatusBox = new PictureButton(QStringLiteral("Image9"),
                                         QStringLiteral("Clear Status Box"), Style::Bar, m_bar);
    m_layout.place(m_stopScan, kContentLeft, 75, 1500, 330);
    m_layout.place(m_saveStatusLog, kContentLeft + 1600, 75, 1700, 330);
    m_layout.place(m_clearStatusBox, kContentLeft + 3400, 75, 1700, 330);
    connect(m_stopScan, &QPushButton::clicked, this, &MainWindow::stopScan);
    connect(m_saveStatusLog, &QPushButton::clicked, &m_program, &Program::saveStatusLog);
    connect(m_clearStatusBox, &QPushButton::clicked, &m_program, &Program::clearScanStatusBox);

    m_helpOptions = new PictureButton(QStringLiteral("mnuHelp"), QStringLiteral("Help / Options"),
                                      Style::Bar, this);
    connect(m_helpOptions, &QPushButton::clicked, this,
            [this] { m_windows.open(WindowId::HelpMenu); });
}

void MainWindow::buildLeftMenu()
{
    m_leftMenu = new QWidget(this);
    m_leftMenu->setObjectName(QStringLiteral("LeftMenu"));
    m_leftMenu->setAutoFillBackground(true);
    QPalette menuColours = m_leftMenu->palette();
    menuColours.setColor(QPalette::Window, theme::sidebar);
    m_leftMenu->setPalette(menuColours);

    using Style = PictureButton::Style;
    struct Entry {
        const char16_t *objectName;
        const char16_t *caption;
    };
    const Entry entries[] = {{u"Image19", u"Main / Home"},      {u"IPBlo", u"Firewall"},
                             {u"Image46", u"Registry Scanner"}, {u"Image42", u"Live Help"},
                             {u"Image22", u"Get Updates"},      {u"HistoryMenu", u"Scan History"}};
    QList<PictureButton *> buttons;
    int top = 180;
    for (const Entry &entry : entries) {
        auto *button =
            new PictureButton(QString::fromUtf16(entry.objectName),
                              QString::fromUtf16(entry.caption), Style::Menu, m_leftMenu);
        m_layout.place(button, 120, top, kLeftMenuWidth - 240, 450);
        top += 540;
        buttons.append(button);
    }
    buttons[1]->setToolTip(
        QStringLiteral("This program checks every few  seconds for blacklisted IP addresses that "
                       "may be trying to connect or connected to your computer and disconnects "
                       "them."));
    connect(buttons[0], &QPushButton::clicked, this, &MainWindow::showMainPage);
    connect(buttons[1], &QPushButton::clicked, this, &MainWindow::openFirewallPage);
    connect(buttons[2], &QPushButton::clicked, this,
            [this] { m_windows.open(WindowId::RegistryScanner); });
    connect(buttons[3], &QPushButton::clicked, this,
            [this] { m_windows.open(WindowId::LiveHelp); });
    connect(buttons[4], &QPushButton::clicked, this, [this] {
        m_windows.open(WindowId::Updater);
        m_program.playGatedCue(QStringLiteral("acessupdate.WAV"));
    });
    connect(buttons[5], &QPushButton::clicked, this,
            [this] { m_windows.open(WindowId::ScanHistory); });

    auto *closePicture = new PictureButton(
        QStringLiteral("Image37"), QStringLiteral("Exit Program"), Style::Danger, m_leftMenu);
    closePicture->setText(QStringLiteral("\u2715"));
    auto *exitLabel =
        new LinkButton(QStringLiteral("Label90"), QStringLiteral("Exit Program"), m_leftMenu);
    exitLabel->setTextColour(Qt::white);
    closePicture->setProperty("exitTop", true);
    exitLabel->setProperty("exitTop", true);
    connect(closePicture, &QPushButton::clicked, &m_program, &Program::exitProgram);
    connect(exitLabel, &QPushButton::clicked, &m_program, &Program::exitProgram);
}

void MainWindow::buildTabs()
{
    using Style = PictureButton::Style;
    auto tab = [this](const char16_t *objectName, const char16_t *caption) {
        return new PictureButton(QString::fromUtf16(objectName), QString::fromUtf16(caption),
                                 Style::Tab, this);
    };
    m_mainTab = tab(u"Image7", u"Main / Home");
    m_startScanTab = tab(u"Image3", u"Start Scan");
    m_scanStatsTab = tab(u"Image11", u"Scan Stats");
    m_scheduleTab = tab(u"Image38", u"Scheduled Scanning");
    m_activeAgentTab = tab(u"Image41", u"Active Agent");
    m_scanSetupTab = tab(u"Image10", u"Scan Setup");

    connect(m_mainTab, &QPushButton::clicked, this, &MainWindow::showMainPage);
    connect(m_startScanTab, &QPushButton::clicked, this, &MainWindow::startManualScan);
    connect(m_scanStatsTab, &QPushButton::clicked, this, [this] {
        m_program.clearStopRequest();
        showScanPage();
    });
    connect(m_scheduleTab, &QPushButton::clicked, this, [this] { openScheduleWindow(true); });
    connect(m_activeAgentTab, &QPushButton::clicked, this,
            [this] { m_windows.open(WindowId::ActiveAgentConsole); });
    connect(m_scanSetupTab, &QPushButton::clicked, this, &MainWindow::showScanSetupPage);
}

void MainWindow::setArrangement(Arrangement arrangement)
{
    const bool full = arrangement == Arrangement::Full;
    const int barTop = full ? 1440 : 0;
    const int tabTop = full ? kFullTabTop : kCompactTabTop;
    const int setupTop = full ? 2355 : 910;
    m_banner->setVisible(full);
    m_layout.place(m_bar, 0, barTop, kWindowWidth, 480);
    m_layout.place(m_helpOptions, kWindowWidth - 1900, full ? 1560 : 105, 1700, 300);
    m_helpOptions->raise();

    const int menuTop = barTop + 480;
    m_layout.place(m_leftMenu, 0, menuTop, kLeftMenuWidth, kWindowHeight - menuTop);
    for (QObject *child : m_leftMenu->children()) {
        auto *widget = qobject_cast<QWidget *>(child);
        if (!widget || !widget->property("exitTop").isValid())
            continue;
        const int exitTop = kWindowHeight - menuTop - 640;
        if (widget->objectName() == u"Image37")
            m_layout.place(widget, 120, exitTop, 480, 480);
        else
            m_layout.place(widget, 700, exitTop + 110, kLeftMenuWidth - 760, 300);
    }

    m_layout.place(m_mainTab, kContentLeft, tabTop, 1700, kTabHeight);
    m_layout.place(m_startScanTab, kContentLeft + 1760, tabTop, 1600, kTabHeight);
    m_layout.place(m_scanStatsTab, kContentLeft + 1760, tabTop, 1600, kTabHeight);
    m_layout.place(m_scheduleTab, kContentLeft + 3420, tabTop, 2500, kTabHeight);
    m_layout.place(m_activeAgentTab, kContentLeft + 5980, tabTop, 1800, kTabHeight);
    m_layout.place(m_scanSetupTab, kContentLeft + 5980, setupTop, 1800, kTabHeight);
}

void MainWindow::buildPages()
{
    m_mainPage = new MainPage(m_layout, this);
    m_layout.place(m_mainPage, kContentLeft, kFullContentTop, kContentWidth, kFullPageHeight);
    m_scanSetupPage = new ScanSetupPage(m_layout, m_program.scanLocations(), this);
    m_layout.place(m_scanSetupPage, kContentLeft, kFullContentTop, kContentWidth, kFullPageHeight);
    m_scanPage = new ScanPage(m_layout, m_program.scanStatusBox(), m_program.report(), this);
    m_layout.place(m_scanPage, kContentLeft, kCompactContentTop, kContentWidth, kCompactPageHeight);
    m_firewallPage =
        new FirewallPage(m_layout, m_program.firewallStatusBox(), m_program.connectionBlocker(),
                         m_program.firewallNarrator(), m_program.blacklists(), this);
    m_layout.place(m_firewallPage, kContentLeft, kCompactContentTop, kContentWidth,
                   kCompactPageHeight);
    // Below the window's normal lower edge: seen only while the window is grown.
    m_blacklistOptions = new BlacklistOptionsPanel(m_program.blacklists(), this);
    m_layout.place(m_blacklistOptions, 0, kWindowHeight, kWindowWidth,
                   BlacklistOptionsPanel::kOpenWindowHeightTwips - kWindowHeight);
}

} // namespace brindle

#include "ui/windows/main_window.h"

#include "core/windows/picture_button.h"
#include "core/windows/theme.h"
#include "firewall/connection_blocker.h"
#include "firewall/firewall_narrator.h"
#include "firewall/windows/blacklist_options_panel.h"
#include "firewall/windows/firewall_page.h"
#include "platform/desktop_notifications.h"
#include "program/program.h"
#include "results/windows/scan_setup_page.h"
#include "scan/windows/scan_page.h"
#include "scan/windows/scan_progress_presenter.h"
#include "ui/windows/main_page.h"
#include "ui/windows/program_windows.h"
#include "ui/windows/startup_view.h"
#include "update/windows/updater_window.h"

#include <QCloseEvent>
#include <QTimer>

namespace brindle {

namespace {

const QString kCaptionMain = QStringLiteral("Brindle Antivirus and Spyware Scanner | Main");
const QString kCaptionScan = QStringLiteral("Brindle Antivirus and Spyware Scanner | Antivirus");
const QString kCaptionFirewall = QStringLiteral("Brindle Antivirus and Spyware Scanner | Firewall");

// The windows start-up loads hidden, in this order; exit unloads them in the same order.
constexpr WindowId kWindowsLoadedAtStartup[] = {WindowId::ActiveAgentConsole,
                                                WindowId::ScheduleScan, WindowId::AutomaticUpdates,
                                                WindowId::RegistryScanner, WindowId::SoundOptions};

} // namespace

MainWindow::MainWindow(Program &program, QWidget *parent)
    : QWidget(parent), m_program(program), m_layout(TwipsLayout::forWidget(this))
{
    setObjectName(QStringLiteral("Antivirus"));
    m_progressPresenter = new ScanProgressPresenter(program.scanEngine(), m_windows, this);
    registerProgramWindows(m_windows, program, this);
    buildFrame();
    connectProgram();
    connectScan();
    connectPages();
    connectFirewall();
}

void MainWindow::load()
{
    m_program.load();
    for (WindowId id : kWindowsLoadedAtStartup)
        m_windows.load(id);
    showStartupState(m_program, *m_mainPage, *m_scanSetupPage, *m_scanPage);
    setCaption(kCaptionMain);
    showMainPage();
    // Told once the window is on screen, so that the message has a window to belong to.
    QTimer::singleShot(0, this, [this] { m_program.tellStartupProblems(windowTitle()); });
}

void MainWindow::setAlertBackground(bool alert)
{
    QPalette background = palette();
    background.setColor(QPalette::Window, alert ? theme::alertPage : theme::page);
    setPalette(background);
}

void MainWindow::setCaption(const QString &caption)
{
    // A screen reader announces the window by its caption, like every other control.
    setWindowTitle(caption);
    setAccessibleName(caption);
}

// ---------------------------------------------------------------- wiring

void MainWindow::connectProgram()
{
    Program *program = &m_program;
    connect(program, &Program::autoScanLineChanged, m_mainPage, &MainPage::setAutoScanLine);
    connect(program, &Program::activeAgentSwitched, this, [this](bool on) {
        m_mainPage->setAgentOffLinkVisible(!on);
        m_mainPage->setAgentStatusLine(m_program.activeAgent().statusLine());
        if (!on)
            setStartScanTabShown(true);
    });
    const GuardService *guard = &program->guardService();
    const auto showGuard = [this, guard] {
        m_mainPage->setGuardStatus(guard->stateText(), guard->isInstalled());
    };
    connect(guard, &GuardService::stateChanged, this, showGuard);
    showGuard();
    // The agent's pass hides Start Scan while it runs; it comes back when the pass ends.
    connect(program, &Program::activeAgentTicked, this, [this] { setStartScanTabShown(false); });
    connect(program, &Program::autoUpdateDue, this, [this] {
        // The automatic schedule opens the updater in front and starts the update there.
        if (auto *updater = m_windows.load<UpdaterWindow>(WindowId::Updater))
            updater->showAndStartUpdate();
    });
    connect(program, &Program::unloadRequested, this, [this] { m_windows.unloadAll(this); });
    connect(program, &Program::closeRequested, this, &QWidget::close);
    // The action of a notice about the automatic scans' detections.
    if (DesktopNotifications *notifications = m_program.services().notifications) {
        connect(notifications, &DesktopNotifications::actionChosen, this, [this] {
            bringToFront();
            showScanPage();
        });
    }
}

void MainWindow::bringToFront()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void MainWindow::connectScan()
{
    const ScanEngine &scan = m_program.scanEngine();
    m_scanPage->follow(scan, m_program.scanNarrator());
    connect(&scan, &ScanEngine::started, this, [this](DiskJob job) {
        if (isManualScan(job))
            m_mainPage->setLastScanTimeVisible(false);
        if (job == DiskJob::FileScheduleScan)
            setAlertBackground(false);
    });
    connect(&scan, &ScanEngine::locationStarted, this,
            [this](DiskJob job) { onScanLocationStarted(job); });
    connect(&scan, &ScanEngine::searchStarted, this, [this](const QString &lastScanTime) {
        if (!lastScanTime.isEmpty())
            m_mainPage->setLastScanTime(lastScanTime);
    });
    connect(&scan, &ScanEngine::stopped, this, [this] { setStartScanTabShown(true); });
    connect(&scan, &ScanEngine::finished, this, [this](const ScanResult &result) {
        if (result.job != DiskJob::FileScheduleScan)
            setStartScanTabShown(true);
        if (result.alert)
            setAlertBackground(true);
    });
}

void MainWindow::onScanLocationStarted(DiskJob job)
{
    if (isManualScan(job)) {
        setCaption(kCaptionScan);
        m_scanPage->setPageLabel(QStringLiteral("Antivirus"));
        showScanPage();
        setStartScanTabShown(false);
    } else if (job == DiskJob::FileScheduleScan) {
        showCountdownScanFrame();
    }
    // An Active Agent pass changes no page: the scan page shows its location.
}

void MainWindow::connectPages()
{
    connect(m_mainPage, &MainPage::scheduleWindowRequested, this, &MainWindow::openScheduleWindow);
    connect(m_mainPage, &MainPage::agentConsoleRequested, this,
            [this] { m_windows.open(WindowId::ActiveAgentConsole); });
    connect(m_mainPage, &MainPage::agentOffLinkClicked, this, [this] {
        m_scanPage->hide();
        m_firewallPage->hide();
        m_windows.open(WindowId::ActiveAgentConsole);
    });
    connect(m_mainPage, &MainPage::firewallRequested, this, &MainWindow::openFirewallPage);
    connect(m_mainPage, &MainPage::licenceRequested, this,
            [this] { m_windows.open(WindowId::LicenceAgreement); });
    connect(m_mainPage, &MainPage::settingsRequested, this,
            [this] { m_windows.open(WindowId::Settings); });

    Program *program = &m_program;
    connect(m_scanPage, &ScanPage::openIgnoreListRequested, program, &Program::openIgnoreWindow);
    connect(m_scanPage, &ScanPage::ignoreCheckedRequested, program,
            &Program::ignoreCheckedProblems);
    connect(m_scanPage, &ScanPage::deleteCheckedRequested, program,
            &Program::deleteCheckedProblems);
    connect(m_scanPage, &ScanPage::openQuarantineRequested, program, &Program::openQuarantine);
    connect(m_scanPage, &ScanPage::reportCheckRequested, program, &Program::checkReportRow);
    connect(m_scanSetupPage, &ScanSetupPage::rowSelected, program, &Program::selectScanLocation);
    connect(m_scanSetupPage, &ScanSetupPage::addLocationRequested, program,
            &Program::addScanLocation);
    connect(m_scanSetupPage, &ScanSetupPage::removeLocationRequested, program,
            &Program::removeScanLocation);
    connect(m_scanSetupPage, &ScanSetupPage::saveListRequested, program, &Program::saveScanList);
}

void MainWindow::connectFirewall()
{
    const FirewallNarrator &narrator = m_program.firewallNarrator();
    connect(&narrator, &FirewallNarrator::captionsChanged, this, [this, &narrator] {
        m_mainPage->setFirewallStatus(narrator.mainStatusText(), narrator.activationLinkVisible());
    });
    connect(m_firewallPage, &FirewallPage::clearStatusRequested, &m_program,
            &Program::clearFirewallStatusBox);
    connect(m_firewallPage, &FirewallPage::turnOffRequested, &m_program, &Program::turnFirewallOff);
    connect(m_blacklistOptions, &BlacklistOptionsPanel::loadRequested, &m_program,
            &Program::loadBlacklist);
    connect(m_blacklistOptions, &BlacklistOptionsPanel::unloadRequested, &m_program,
            &Program::unloadBlacklist);
    connect(m_blacklistOptions, &BlacklistOptionsPanel::unloadAllRequested, &m_program,
            &Program::unloadAllBlacklists);
    connect(m_firewallPage, &FirewallPage::optionsRequested, this,
            [this] { setWindowHeight(BlacklistOptionsPanel::kOpenWindowHeightTwips); });
    connect(m_blacklistOptions, &BlacklistOptionsPanel::closeRequested, this,
            [this] { setWindowHeight(BlacklistOptionsPanel::kClosedWindowHeightTwips); });
}

// ---------------------------------------------------------------- pages

void MainWindow::showPage(Page page)
{
    m_page = page;
    const bool full = page == Page::Main || page == Page::ScanSetup;
    setArrangement(full ? Arrangement::Full : Arrangement::Compact);
    m_mainPage->setVisible(page == Page::Main);
    m_scanSetupPage->setVisible(page == Page::ScanSetup);
    m_scanPage->setVisible(page == Page::Scan);
    m_scanPage->setReportShown(page == Page::Scan);
    m_firewallPage->setVisible(page == Page::Firewall);
    for (PictureButton *barButton : {m_stopScan, m_saveStatusLog, m_clearStatusBox})
        barButton->setVisible(page == Page::Scan);
    m_mainTab->setCurrent(page == Page::Main);
    m_scanSetupTab->setCurrent(page == Page::ScanSetup);
    m_startScanTab->setCurrent(page == Page::Scan);
    m_scanStatsTab->setCurrent(page == Page::Scan);
}

void MainWindow::setStartScanTabShown(bool shown)
{
    m_startScanShown = shown;
    m_startScanTab->setVisible(shown);
    m_scanStatsTab->setVisible(m_scanStatsShown && !shown);
}

void MainWindow::setScanStatsTabShown(bool shown)
{
    m_scanStatsShown = shown;
    m_scanStatsTab->setVisible(shown && !m_startScanShown);
}

void MainWindow::showMainPage()
{
    showPage(Page::Main);
    m_mainPage->setLastScanTimeVisible(true);
    m_mainPage->setAgentOffLinkVisible(false);
    setStartScanTabShown(m_program.scanEngine().scanRunning() != ScanRunning::On);
}

void MainWindow::showScanSetupPage()
{
    showPage(Page::ScanSetup);
    m_mainPage->setAgentOffLinkVisible(false);
    for (PictureButton *tab : {m_mainTab, m_scheduleTab, m_activeAgentTab, m_scanSetupTab})
        tab->show();
    setScanStatsTabShown(true);
    setStartScanTabShown(m_program.scanEngine().scanRunning() != ScanRunning::On);
}

void MainWindow::showScanPage()
{
    showPage(Page::Scan);
}

// The countdown scan brings the results frame with its status box into view;
// the caption, the tabs, the report and the bar's scan buttons stay as they
// were: a report that was not in view stays out of it.
void MainWindow::showCountdownScanFrame()
{
    if (m_page == Page::Scan)
        return;
    showPage(Page::Scan);
    m_scanPage->setReportShown(false);
    for (PictureButton *barButton : {m_stopScan, m_saveStatusLog, m_clearStatusBox})
        barButton->hide();
}

void MainWindow::showFirewallPage()
{
    showPage(Page::Firewall);
    setCaption(kCaptionFirewall);
}

void MainWindow::showLiveHelpOff()
{
    m_mainPage->setLiveHelpOff();
    m_scanSetupTab->show();
}

void MainWindow::openFirewallPage()
{
    showFirewallPage();
    m_program.turnFirewallOn();
}

void MainWindow::setWindowHeight(int twips)
{
    setFixedSize(width(), m_layout.px(twips));
}

void MainWindow::startManualScan()
{
    // Refused while another disk job runs: the scan page shows the status
    // box, where the coordinator has said why.
    if (!m_program.startManualScan())
        showScanPage();
}

void MainWindow::stopScan()
{
    m_program.stopScan();
    setScanStatsTabShown(false);
}

void MainWindow::openScheduleWindow(bool withCue)
{
    if (withCue)
        m_program.playGatedCue(QStringLiteral("schedule.WAV"));
    m_windows.open(WindowId::ScheduleScan);
}

// ---------------------------------------------------------------- exit

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (!m_program.isExiting())
        m_program.exitProgram(); // closes this window again, from its last step
    event->accept();
}

} // namespace brindle

#pragma once

#include "core/windows/twips_layout.h"
#include "ui/program_services.h"
#include "ui/windows/window_registry.h"

#include <QWidget>

#include <memory>

namespace brindle {

class BlacklistOptionsPanel;
class FirewallPage;
class MainPage;
class PictureButton;
class Program;
class ReportScanResults;
class ResultsWindows;
class ScanListBinding;
class ScanLocations;
class ScanPage;
class ScanProgressPresenter;
class ScanSetupPage;

// The main window, `Antivirus`: the frame around the pages (banner, bar, left
// menu and tab row), which page shows, and the doors to the other windows.
// What the program does lives in Program; what each page shows, in its page.
class AntivirusWindow : public QWidget {
    Q_OBJECT
public:
    enum class Page { Main, ScanSetup, Scan, Firewall };

    explicit AntivirusWindow(ProgramServices services, QWidget *parent = nullptr);
    ~AntivirusWindow() override;

    // The load sequence: start-up, the hidden secondary windows, the Main
    // page. Call once, before show().
    void load();

    void ShowMainPage();
    void ShowScanSetupPage();
    void ShowScanPage();
    void ShowFirewallPage();
    void ExitProgram();

    Program &program() { return *m_program; }
    WindowRegistry &windows() { return m_windows; }
    Page currentPage() const { return m_page; }
    ScanPage &scanPage() { return *m_scanPage; }
    ResultsWindows &results() { return *m_results; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Arrangement { Full, Compact };

    // Layout of the frame (antivirus_window_layout.cpp).
    void buildFrame();
    void buildBar();
    void buildLeftMenu();
    void buildTabs();
    void buildPages();
    void setArrangement(Arrangement arrangement);

    // Behaviour (antivirus_window.cpp).
    void connectProgram();
    void connectScan();
    void connectPages();
    // The ignore list, the removal and the scan locations (antivirus_window_results.cpp).
    void connectResults();
    void showStartup();
    void tellStartupProblems();
    void showPage(Page page);
    void setStartScanTabShown(bool shown);
    void setScanStatsTabShown(bool shown);
    void startManualScan();
    void stopScan();
    void openScheduleWindow(bool withCue);
    void openFirewallPage();
    void connectFirewall();
    void setWindowHeight(int twips);
    void setCaption(const QString &caption);
    // The red alert a location-schedule scan raises when it finds something.
    void setAlertBackground(bool alert);

    Program *m_program = nullptr;
    TwipsLayout m_layout;
    WindowRegistry m_windows;
    ScanProgressPresenter *m_progressPresenter = nullptr;
    Page m_page = Page::Main;
    // The Start Scan tab lies over the Scan Stats tab: each has its own
    // shown state, and Scan Stats is seen where Start Scan is not.
    bool m_startScanShown = true;
    bool m_scanStatsShown = true;

    QWidget *m_banner = nullptr;
    QWidget *m_bar = nullptr;
    QWidget *m_leftMenu = nullptr;
    PictureButton *m_helpOptions = nullptr;
    PictureButton *m_stopScan = nullptr;
    PictureButton *m_saveStatusLog = nullptr;
    PictureButton *m_clearStatusBox = nullptr;
    PictureButton *m_mainTab = nullptr;
    PictureButton *m_startScanTab = nullptr;
    PictureButton *m_scanStatsTab = nullptr;
    PictureButton *m_scheduleTab = nullptr;
    PictureButton *m_activeAgentTab = nullptr;
    PictureButton *m_scanSetupTab = nullptr;
    MainPage *m_mainPage = nullptr;
    ScanSetupPage *m_scanSetupPage = nullptr;
    ScanPage *m_scanPage = nullptr;
    FirewallPage *m_firewallPage = nullptr;

    std::unique_ptr<ReportScanResults> m_reportResults;
    ResultsWindows *m_results = nullptr;
    ScanLocations *m_scanLocations = nullptr;
    BlacklistOptionsPanel *m_blacklistOptions = nullptr;
};

} // namespace brindle

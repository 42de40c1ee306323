#pragma once

#include "core/windows/twips_layout.h"
#include "core/windows/window_manager.h"
#include "scan/disk_job.h"

#include <QWidget>

namespace brindle {

class BlacklistOptionsPanel;
class FirewallPage;
class MainPage;
class PictureButton;
class Program;
class ScanPage;
class ScanProgressPresenter;
class ScanSetupPage;

// The main window, `Antivirus`: the frame around the pages (banner, bar, left
// menu and tab row), which page shows, and the doors to the other windows.
// What the program does lives in Program; what each page shows, in its page.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    enum class Page { Main, ScanSetup, Scan, Firewall };

    explicit MainWindow(Program &program, QWidget *parent = nullptr);

    // The load sequence: start-up, the hidden secondary windows, the Main
    // page. Call once, before show().
    void load();

    void showMainPage();
    void showScanSetupPage();
    void showScanPage();
    void showFirewallPage();
    // The chat's nickname window switched Live Help off.
    void showLiveHelpOff();
    // Un-minimises the window and brings it in front of the others.
    void bringToFront();
    // The Start Scan tab: the manual scan over the scan list; a refusal
    // shows the scan page, whose status box says why.
    void startManualScan();

    Program &program() { return m_program; }
    WindowManager &windows() { return m_windows; }
    Page currentPage() const { return m_page; }
    ScanPage &scanPage() { return *m_scanPage; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    enum class Arrangement { Full, Compact };

    // Layout of the frame (main_window_layout.cpp).
    void buildFrame();
    void buildBar();
    void buildLeftMenu();
    void buildTabs();
    void buildPages();
    void setArrangement(Arrangement arrangement);

    // Behaviour (main_window.cpp).
    void connectProgram();
    void connectScan();
    void connectPages();
    void connectFirewall();
    void showPage(Page page);
    void onScanLocationStarted(DiskJob job);
    void showCountdownScanFrame();
    void setStartScanTabShown(bool shown);
    void setScanStatsTabShown(bool shown);
    void stopScan();
    void openScheduleWindow(bool withCue);
    void openFirewallPage();
    void setWindowHeight(int twips);
    void setCaption(const QString &caption);
    // The red alert a location-schedule scan raises when it finds something.
    void setAlertBackground(bool alert);

    Program &m_program;
    TwipsLayout m_layout;
    WindowManager m_windows;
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
    BlacklistOptionsPanel *m_blacklistOptions = nullptr;
};

} // namespace brindle

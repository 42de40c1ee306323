#pragma once

#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "core/status_box.h"
#include "firewall/blacklist_set.h"
#include "platform/tcp_table.h"
#include "program/automatic_scans.h"
#include "program/program_services.h"
#include "program/protection_summary.h"
#include "program/startup.h"
#include "program/user_settings.h"
#include "results/ignore_list_editor.h"
#include "results/removal_session.h"
#include "results/results_commands.h"
#include "results/scan_locations.h"
#include "results/solution_options.h"
#include "scan/disk_job_coordinator.h"
#include "scan/report_model.h"
#include "scan/scan_engine.h"
#include "scan/scan_narrator.h"
#include "update/auto_update_schedule.h"

#include <QObject>

#include <memory>

class QNetworkAccessManager;
class QTimer;

namespace brindle {

class ConnectionBlocker;
class FirewallNarrator;
class DefinitionUpdater;
class DetectionNotices;
class QuarantineList;
class QuarantineStore;
class RegistryScanner;
class ScanHistory;
class ScanRecorder;
class SoundOptions;
class StatusLog;
class UpdateNarrator;

// The running program without its windows: what start-up read, both status
// boxes, the sound cues, the scan engine with its narrator, the report and
// the scan list, the ignore list and the removal, the one coordinator of disk
// jobs, the timers of the automatic work and their ticks, and the order of
// the exit. Windows show its state through read-only views and the models it
// owns, and forward the user's actions to its commands (the results windows'
// through the ResultsCommands it implements).
class Program : public QObject, public ResultsCommands {
    Q_OBJECT
public:
    explicit Program(ProgramServices services, QObject *parent = nullptr);
    ~Program() override;

    // The load sequence: reads every setting and database, fills both status
    // boxes and decides which timers run. Call once.
    void load();

    // ------------------------------------------------------------ views
    const ProgramServices &services() const { return m_services; }
    // What start-up found, for the pages to show.
    const StartupState &startup() const { return m_startup; }
    const ScanSchedule &scanSchedule() const { return m_automaticScans.scanSchedule(); }
    const FileSchedule &fileSchedule() const { return m_automaticScans.fileSchedule(); }
    const ActiveAgentState &activeAgent() const { return m_automaticScans.activeAgent(); }
    const AutoUpdateSchedule &autoUpdate() const { return m_autoUpdate; }
    const QString &defaultScanLocation() const { return m_automaticScans.defaultScanLocation(); }
    const ScanEngine &scanEngine() const { return m_engine; }
    const ScanNarrator &scanNarrator() const { return m_narrator; }
    // The last finished scans, for the History window.
    const ScanHistory &scanHistory() const { return *m_scanHistory; }
    bool isExiting() const { return m_exiting; }
    // The Active Agent, the Firewall and the definitions' age, for the tray
    // icon; protectionChanged() tells when it may have changed.
    ProtectionSummary protectionSummary() const;

    const StatusBox &scanStatusBox() const { return m_scanStatusBox; }
    const StatusBox &firewallStatusBox() const { return m_firewallStatusBox; }
    const DiskJobCoordinator &diskJobs() const { return m_diskJobs; }
    const ReportModel &report() const { return m_report; }
    const ScanLocations &scanLocations() const { return m_scanLocations; }
    const IgnoreListEditor &ignoreList() const { return m_ignoreList; }
    const SolutionOptions &solutionOptions() const { return m_solutionOptions; }
    const RemovalSession &removal() const { return m_removal; }
    const QuarantineList &quarantineList() const { return *m_quarantineList; }
    const ConnectionBlocker &connectionBlocker() const { return *m_blocker; }
    const BlacklistSet &blacklists() const { return m_blacklists; }
    const DefinitionUpdater &definitionUpdater() const { return *m_definitionUpdater; }
    const RegistryScanner &registryScanner() const { return *m_registryScanner; }
    const FirewallNarrator &firewallNarrator() const { return *m_firewallNarrator; }
    const UpdateNarrator &updateNarrator() const { return *m_updateNarrator; }
    // The on-access guard's service: its state for the console and the Main
    // page, stateChanged() when it changes.
    const GuardService &guardService() const { return *m_guard; }
    // The cues of the program folder; playing one changes nothing.
    const SoundCue &soundCue() const { return m_soundCue; }
    const SoundOptions &soundOptions() const { return *m_soundOptions; }
    // What the settings window shows and changes.
    const UserSettings &userSettings() const { return m_userSettings; }

    // ------------------------------------------------------------ commands
    // "Start Scan": the manual scan over the scan list. False, and the scan
    // status box says so, while another disk job runs.
    bool startManualScan();
    // The files and folders a user chose in the file manager (or named on the
    // command line), scanned once as a manual scan of those alone: the scan
    // list stays as it is, and neither the process check nor the temp folder
    // is added. False, and the scan status box says so, while another disk
    // job runs or when no path is given.
    bool scanPaths(const QStringList &paths);
    // True while the manual scan in progress is one of scanPaths().
    bool scanningChosenPaths() const { return m_scanningChosenPaths; }
    // The stop button: ends the walk in progress, whatever started it.
    void stopScan();
    // Opening the scan page from its tab lets a stopped walk go on.
    void clearStopRequest();
    void saveStatusLog();
    void clearScanStatusBox();
    void clearFirewallStatusBox();
    // A cue of the program folder, played when the sound mode has cues on.
    void playGatedCue(const QString &fileName);
    // An option of the "Audio Notifications" window: stored, then in force.
    void chooseSoundMode(const QString &value);
    // A tick of a report row (the user's, through the report's view); a row
    // out of range changes nothing.
    void checkReportRow(int row, bool checked);
    // The scan setup page's scan list: the selected entry, a folder added, an
    // entry removed after a question, the list saved (false when the file
    // could not be written).
    void selectScanLocation(int row);
    void addScanLocation();
    void removeScanLocation(int row);
    bool saveScanList();
    // The scan page's buttons under the report: the ignore window, the
    // ticked rows to the ignore list, the ticked problems removed.
    void openIgnoreWindow();
    void ignoreCheckedProblems();
    void deleteCheckedProblems();
    void openQuarantine();
    // The ignore, removal and Quarantine windows.
    void moveLastResultToIgnoreList(int row) override;
    void emptyIgnoreList() override;
    bool saveIgnoreList() override;
    void searchInstances() override;
    void selectInstance(int row) override;
    void deleteAllInstances() override;
    void deleteSingleInstance() override;
    void discardRemoval() override;
    void refreshQuarantine() override;
    QString restoreFromQuarantine(int row) override;
    QString deleteFromQuarantine(int row) override;
    QString emptyQuarantine() override;
    // After a restore: asks whether the restored file's name goes on the
    // ignore list (else the next scan reports it again), and puts it there.
    void offerRestoredToIgnoreList(const QString &fileName);
    // Tells what start-up could not find (drives, databases), one message
    // each, titled `title`.
    void tellStartupProblems(const QString &title);

    // One tick of each timer, as the timers call them.
    void tickScheduleScan() { m_automaticScans.tickScheduleScan(); }
    void tickFileSchedule() { m_automaticScans.tickFileSchedule(); }
    void tickActiveAgent() { m_automaticScans.tickActiveAgent(); }
    void tickAutoUpdate();
    void tickFirewall();
    // The hourly look at the quarantine: what is older than its days goes for
    // ever (also at start), so that a program running for weeks keeps the bound.
    void tickQuarantineUpkeep();

    // The Firewall page opened from the menu turns the Firewall on.
    void turnFirewallOn();
    // The Firewall page and its blacklist options.
    void turnFirewallOff();
    void loadBlacklist(BlacklistCategory category);
    void unloadBlacklist(BlacklistCategory category);
    void unloadAllBlacklists();

    // The schedule window.
    void chooseSchedulePeriod(Period period);
    void deactivateSchedule();
    void closeScheduleWindow();
    void prepareScheduleWindow();
    // The Active Agent console.
    void switchActiveAgent(bool on);
    void exitActiveAgentConsole();
    // The console's switch of the on-access guard (asks for an
    // administrator's password), and a fresh look at whether it runs.
    void switchGuard(bool on);
    void refreshGuard();
    // The registry scanner's window: it opens (the codes read afresh) and
    // closes, and its buttons.
    void loadRegistryScanner();
    void unloadRegistryScanner();
    void startRegistryScan();
    void deleteRegistryProblem(int selectedRow);
    void clearRegistryStatusBox();
    // The updater window: an update starts; the window closes.
    void startDefinitionUpdate();
    void closeUpdater();
    // The automatic update window.
    void openAutoUpdateFromUpdater();
    void activateAutoUpdateWindow();
    void chooseUpdateInterval(Period interval);
    void deactivateAutoUpdates();
    void exitAutoUpdateWindow();
    void closeAutoUpdateWindow();

    // The settings window: each stored in its own file, then in force (the
    // agent's next pass looks in the new location, the next walk passes the
    // folders by; the quarantine's bounds from the next start). False when
    // the value was refused or could not be written.
    bool chooseAgentLocation(const QString &folder);
    bool chooseUpdateServer(const QString &server);
    bool chooseUpdateKey(const QByteArray &keyText);
    bool chooseQuarantineDays(int days);
    bool chooseQuarantineMegabytes(int megabytes);
    bool chooseNeverScannedFolders(const QStringList &folders);

    // The program's end: the stop flag, the timers, the sound mode and the
    // update countdown stored; then unloadRequested() for every other window,
    // in load order, and closeRequested() for the main window last.
    void exitProgram();

Q_SIGNALS:
    void scanScheduleChanged();                    // the countdown ticked or the schedule changed
    void autoScanLineChanged(const QString &text); // the period changed
    void autoUpdateChanged();                      // the update countdown ticked or changed
    void autoUpdateDue();                          // the update countdown reached zero
    void activeAgentSwitched(bool on);
    // The Active Agent or the Firewall was switched, or new definitions came.
    void protectionChanged();
    void activeAgentTicked();
    // An Active Agent pass ended; the file names of every report row, in order.
    void agentPassFinished(const QStringList &reportFileNames);
    void unloadRequested();
    void closeRequested();

private:
    void connectScans();
    void followAutoUpdate();
    void tellAboutWriteFailure(const QString &filePath, const QString &reason);
    void buildConnectionBlocker();
    void offerReportToIgnoreList();
    // The update and Firewall timers run exactly when the update countdown
    // and the blocker's poll say, until the program ends; called after every
    // change of them.
    void followTimers();
    void autoUpdateMoved(); // the timer follows the countdown, the windows are told

    ProgramServices m_services;
    StatusBox m_scanStatusBox;
    StatusBox m_firewallStatusBox;
    SoundMode m_soundMode;
    SoundCue m_soundCue;
    StartupState m_startup;
    std::unique_ptr<StatusLog> m_statusLog;
    std::unique_ptr<SoundOptions> m_soundOptions;

    ScanEngine m_engine;
    ScanNarrator m_narrator;
    std::unique_ptr<DiskJobCoordinator> m_ownDiskJobs; // unless the services share one
    DiskJobCoordinator &m_diskJobs;
    ReportModel m_report;
    ScanLocations m_scanLocations;
    IgnoreListEditor m_ignoreList;
    SolutionOptions m_solutionOptions;
    std::unique_ptr<QuarantineStore> m_quarantine; // before the removal that keeps files in it
    RemovalSession m_removal;
    std::unique_ptr<QuarantineList> m_quarantineList;
    AutomaticScans m_automaticScans;
    std::unique_ptr<DetectionNotices> m_detectionNotices; // with the desktop's notifications
    std::unique_ptr<ScanHistory> m_scanHistory;
    std::unique_ptr<ScanRecorder> m_scanRecorder;

    std::unique_ptr<RegistryScanner> m_registryScanner;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<DefinitionUpdater> m_definitionUpdater; // goes before the network it uses
    std::unique_ptr<UpdateNarrator> m_updateNarrator;
    AutoUpdateSchedule m_autoUpdate;
    BlacklistSet m_blacklists;
    std::unique_ptr<TcpTable> m_noConnections; // stands in when no table is given
    std::unique_ptr<ConnectionBlocker> m_blocker;
    std::unique_ptr<FirewallNarrator> m_firewallNarrator;
    GuardService *m_guard = nullptr; // a child of the program
    bool m_exiting = false;
    bool m_scanningChosenPaths = false;

    QTimer *m_firewallTimer = nullptr;
    QTimer *m_autoUpdateTimer = nullptr;
    UserSettings m_userSettings{m_services.settings, m_services.systemRoot};
    QTimer *m_quarantineUpkeepTimer = nullptr;
};

} // namespace brindle

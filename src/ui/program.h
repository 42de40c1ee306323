#pragma once

#include "core/sound_cue.h"
#include "core/sound_mode.h"
#include "core/status_box.h"
#include "firewall/blacklist_set.h"
#include "platform/tcp_table.h"
#include "scan/checked_problem_list.h"
#include "ui/program_services.h"
#include "ui/scan_coordinator.h"
#include "ui/startup.h"

#include <QObject>

#include <memory>

class QNetworkAccessManager;
class QTimer;

namespace brindle {

class DefinitionUpdater;
class ConnectionBlocker;
class ScanProcedure;
class RegistryScanner;
struct ScanResult;
class SoundOptions;
class StatusLog;

// The running program without its windows: the state start-up reads, both
// status boxes, the sound cues, the scan engine and the one coordinator of disk
// jobs, the timers of the automatic work and their ticks, and the order of the
// exit. Windows show its state and forward the user's actions to it.
class Program : public QObject {
    Q_OBJECT
public:
    explicit Program(ProgramServices services, QObject *parent = nullptr);
    ~Program() override;

    // The load sequence: reads every setting and database, fills both status
    // boxes and decides which timers run. Call once.
    void load();

    const ProgramServices &services() const { return m_services; }
    StartupState &state() { return m_state; }
    const StartupState &state() const { return m_state; }
    StatusBox &scanStatusBox() { return m_scanStatusBox; }
    StatusBox &firewallStatusBox() { return m_firewallStatusBox; }
    SoundMode &soundMode() { return m_soundMode; }
    SoundCue &soundCue() { return m_soundCue; }
    SoundOptions &soundOptions() { return *m_soundOptions; }
    CheckedProblemList &checkedProblems() { return m_checkedProblems; }
    ScanProcedure &scanProcedure() { return *m_scanProcedure; }
    ScanCoordinator &coordinator() { return m_coordinator; }
    // The logic of the registry scanner window; its window loads and unloads it.
    RegistryScanner &registryScanner() { return *m_registryScanner; }
    DefinitionUpdater &definitionUpdater() { return *m_definitionUpdater; }
    BlacklistSet &blacklists() { return m_blacklists; }
    ConnectionBlocker &connectionBlocker() { return *m_blocker; }

    // The manual scan over the scan list; false when another disk job runs.
    bool startManualScan();
    // The stop button: ends the walk in progress, whatever started it.
    void stopScan();
    // Opening the scan page from its tab lets a stopped walk go on.
    void clearStopRequest();
    void saveStatusLog();

    // One tick of each timer, as the timers call them.
    void tickScheduleScan();
    void tickFileSchedule();
    void tickAutoUpdate();
    void tickActiveAgent();
    void tickFirewall();

    void switchActiveAgent(bool on);
    // The schedule window changed the period or switched the schedule off.
    void applyScheduleChange();
    // The schedule window or the automatic update window is closing.
    void storeScanSchedule();
    void storeAutoUpdateSchedule();
    // The automatic update window started, stopped or reset the update countdown.
    void applyAutoUpdateChange();

    // The program's end: the stop flag, the timers, the sound mode and the
    // update countdown stored; then unloadRequested() for every other window,
    // in load order, and closeRequested() for the main window last.
    void ExitProgram();
    bool isExiting() const { return m_exiting; }

Q_SIGNALS:
    void scanScheduleChanged();                    // the countdown ticked or the period changed
    void autoScanLineChanged(const QString &text); // the period changed
    void autoUpdateChanged();                      // the update countdown ticked
    void autoUpdateDue();                          // the update countdown reached zero
    void activeAgentSwitched(bool on);
    void activeAgentTicked();
    // An Active Agent pass ended; the file names of every report row, in order.
    void agentPassFinished(const QStringList &reportFileNames);
    void unloadRequested();
    void closeRequested();

private:
    void buildTimers();
    void applyTimerDecisions();
    bool startScanOver(const QStringList &locations, DiskJob job);
    void onScanFinished(const ScanResult &result);
    void finishFileSchedulePeriod();
    QString agentLocation() const;
    QStringList reportFileNames() const;
    void tellAboutWriteFailure(const QString &filePath, const QString &reason);
    void buildConnectionBlocker();

    ProgramServices m_services;
    StatusBox m_scanStatusBox;
    StatusBox m_firewallStatusBox;
    SoundMode m_soundMode;
    SoundCue m_soundCue;
    CheckedProblemList m_checkedProblems;
    StartupState m_state;
    ScanCoordinator m_coordinator;
    std::unique_ptr<StatusLog> m_statusLog;
    std::unique_ptr<SoundOptions> m_soundOptions;
    std::unique_ptr<ScanProcedure> m_scanProcedure;
    std::unique_ptr<RegistryScanner> m_registryScanner;
    std::unique_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<DefinitionUpdater> m_definitionUpdater; // goes before the network it uses
    BlacklistSet m_blacklists;
    std::unique_ptr<TcpTable> m_noConnections; // stands in when no table is given
    std::unique_ptr<ConnectionBlocker> m_blocker;
    std::optional<DiskJob> m_scanJob; // the kind of the scan the engine runs
    bool m_exiting = false;

    QTimer *m_realtimeTimer = nullptr;
    QTimer *m_scheduleScanTimer = nullptr;
    QTimer *m_fileScheduleTimer = nullptr;
    QTimer *m_firewallTimer = nullptr;
    QTimer *m_autoUpdateTimer = nullptr;
};

} // namespace brindle

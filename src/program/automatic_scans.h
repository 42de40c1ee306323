#pragma once

#include "protection/active_agent_state.h"
#include "protection/file_schedule.h"
#include "protection/scan_schedule.h"
#include "scan/disk_job.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QTimer;

namespace brindle {

class AttentionSink;
class DiskJobCoordinator;
class ScanEngine;
class SettingsStore;

// The scans that start without a click, and their timers: the scan schedule
// (TimerScheduleScan, the manual scan over the scan list), the location
// schedule (Timer4, the default location) and the Active Agent
// (realtimetimer, one pass over the default location per tick). Each asks
// the coordinator for the disks when it falls due: the two schedules wait
// while another job holds them and start as soon as it ends, and each counts
// its next period from the end of its scan; an agent tick that finds the
// disks taken is skipped, and the next tick asks again.
class AutomaticScans : public QObject {
    Q_OBJECT
public:
    struct Services {
        SettingsStore &settings;
        AttentionSink &attention;
        ScanEngine &engine;
        DiskJobCoordinator &diskJobs;
        // The manual scan's locations as they stand when a scheduled scan starts.
        std::function<QStringList()> scanList;
        QString systemRoot;
    };

    static QString scheduledScanBegunNotice(); // "A scheduled scan has begun."

    explicit AutomaticScans(Services services, QObject *parent = nullptr);

    // Start-up hands over what it read, and the timers follow it.
    void takeOver(ScanSchedule scanSchedule, FileSchedule fileSchedule,
                  ActiveAgentState activeAgent, QString defaultScanLocation);
    // The program ends: no timer ticks any more.
    void stopTimers();

    const ScanSchedule &scanSchedule() const { return m_scanSchedule; }
    const FileSchedule &fileSchedule() const { return m_fileSchedule; }
    const ActiveAgentState &activeAgent() const { return m_activeAgent; }
    const QString &defaultScanLocation() const { return m_defaultScanLocation; }
    // The location chosen anew (stored by the caller): the location
    // schedule's next scan searches it; the agent reads its file every pass.
    void setDefaultScanLocation(const QString &location) { m_defaultScanLocation = location; }

    // One tick of each timer, as the timers call them.
    void tickScheduleScan();
    void tickFileSchedule();
    void tickActiveAgent();

    // The schedule window: a period button, "Deactivate Auto Scan".
    void chooseSchedulePeriod(Period period);
    void deactivateSchedule();
    // The schedule window closes: its three files are written. The window is
    // made afresh when it is next needed (opened, or the next tick): its
    // creation steps read the files back.
    void closeScheduleWindow();
    // The schedule window is being made: after a close, its creation steps run again.
    void prepareScheduleWindow();

    // The Active Agent console: the two switches, and "Exit Active Agent",
    // which stores the state as it stands.
    void switchActiveAgent(bool on);
    void storeActiveAgent();

    // A scan has ended, before its job gives the disks back: a schedule
    // counts its next period from here.
    void scanDone(DiskJob job);

Q_SIGNALS:
    void scanScheduleChanged(); // the countdown ticked, the period or the status changed
    void autoScanLineChanged(const QString &text);
    void activeAgentSwitched(bool on);
    void activeAgentTicked();
    void agentPassFinished();

private:
    void buildTimers();
    void startScheduledScan();
    void startFileScheduleScan();
    QString agentLocation() const;
    // Each timer runs exactly when its schedule or state says, until the
    // program ends; called after every change of them.
    void followState();

    Services m_services;
    ScanSchedule m_scanSchedule;
    FileSchedule m_fileSchedule;
    ActiveAgentState m_activeAgent;
    QString m_defaultScanLocation;
    bool m_scheduleWindowClosed = false;
    bool m_timersEnded = false; // the program is ending

    QTimer *m_realtimeTimer = nullptr;
    QTimer *m_scheduleScanTimer = nullptr;
    QTimer *m_fileScheduleTimer = nullptr;
};

// Starting a running QTimer restarts its interval; a tick must not be delayed
// by setting a timer to the state it already has.
void setTimerRunning(QTimer *timer, bool running);

} // namespace brindle

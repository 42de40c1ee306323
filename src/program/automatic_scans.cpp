#include "program/automatic_scans.h"

#include "core/attention_sink.h"
#include "core/settings_store.h"
#include "scan/disk_job_coordinator.h"
#include "scan/scan_engine.h"

#include <QTimer>

namespace brindle {

void setTimerRunning(QTimer *timer, bool running)
{
    if (running && !timer->isActive())
        timer->start();
    else if (!running)
        timer->stop();
}

QString AutomaticScans::scheduledScanBegunNotice()
{
    return QStringLiteral("A scheduled scan has begun.");
}

AutomaticScans::AutomaticScans(Services services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
    buildTimers();
}

void AutomaticScans::buildTimers()
{
    auto makeTimer = [this](const char16_t *name, void (AutomaticScans::*tick)()) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QString::fromUtf16(name));
        timer->setInterval(1000);
        connect(timer, &QTimer::timeout, this, tick);
        return timer;
    };
    m_realtimeTimer = makeTimer(u"realtimetimer", &AutomaticScans::tickActiveAgent);
    m_scheduleScanTimer = makeTimer(u"TimerScheduleScan", &AutomaticScans::tickScheduleScan);
    m_fileScheduleTimer = makeTimer(u"Timer4", &AutomaticScans::tickFileSchedule);
}

void AutomaticScans::takeOver(ScanSchedule scanSchedule, FileSchedule fileSchedule,
                              ActiveAgentState activeAgent, QString defaultScanLocation)
{
    m_scanSchedule = std::move(scanSchedule);
    m_fileSchedule = std::move(fileSchedule);
    m_activeAgent = std::move(activeAgent);
    m_defaultScanLocation = std::move(defaultScanLocation);
    followState();
}

void AutomaticScans::stopTimers()
{
    m_timersEnded = true;
    followState();
}

void AutomaticScans::followState()
{
    setTimerRunning(m_realtimeTimer, !m_timersEnded && m_activeAgent.running());
    setTimerRunning(m_scheduleScanTimer, !m_timersEnded && m_scanSchedule.timerRunning());
    setTimerRunning(m_fileScheduleTimer, !m_timersEnded && m_fileSchedule.timerRunning());
}

// ---------------------------------------------------------------- scan schedule

void AutomaticScans::tickScheduleScan()
{
    // The tick needs the schedule window: after a close it is made afresh.
    prepareScheduleWindow();
    if (m_scanSchedule.tick() == ScanSchedule::Tick::ScanDue) {
        // The timer has stopped; it starts again when the scan is over.
        m_services.diskJobs.request(DiskJob::ScheduledScan, [this] { startScheduledScan(); });
    }
    followState();
    Q_EMIT scanScheduleChanged();
}

void AutomaticScans::startScheduledScan()
{
    // Said first, so that a refusal of the scan replaces it.
    m_services.attention.showAttention(scheduledScanBegunNotice());
    m_services.engine.startManualScan(m_services.scanList(), DiskJob::ScheduledScan);
}

void AutomaticScans::chooseSchedulePeriod(Period period)
{
    m_scanSchedule.choosePeriod(period);
    followState();
    Q_EMIT scanScheduleChanged();
    Q_EMIT autoScanLineChanged(m_scanSchedule.labelText());
}

void AutomaticScans::deactivateSchedule()
{
    m_scanSchedule.deactivate();
    // A scan that fell due and waits for the disks no longer runs.
    m_services.diskJobs.withdraw(DiskJob::ScheduledScan);
    followState();
    Q_EMIT scanScheduleChanged();
    Q_EMIT autoScanLineChanged(m_scanSchedule.labelText());
}

void AutomaticScans::closeScheduleWindow()
{
    m_scanSchedule.save(m_services.settings);
    m_scheduleWindowClosed = true;
}

void AutomaticScans::prepareScheduleWindow()
{
    if (!std::exchange(m_scheduleWindowClosed, false))
        return;
    m_scanSchedule.initialise(m_services.settings);
    followState();
}

// ---------------------------------------------------------------- location schedule

void AutomaticScans::tickFileSchedule()
{
    if (m_fileSchedule.tick() == FileSchedule::Tick::ScanDue) {
        // The timer has stopped; it starts again when the scan is over.
        m_services.diskJobs.request(DiskJob::FileScheduleScan, [this] { startFileScheduleScan(); });
    }
    followState();
}

void AutomaticScans::startFileScheduleScan()
{
    m_services.engine.startFileScheduleScan(m_defaultScanLocation);
}

// ---------------------------------------------------------------- Active Agent

void AutomaticScans::tickActiveAgent()
{
    Q_EMIT activeAgentTicked();
    // The next pass starts at the first tick after the last one ended.
    if (m_services.diskJobs.running() == DiskJob::AgentPass)
        return;
    m_services.diskJobs.request(DiskJob::AgentPass,
                                [this] { m_services.engine.startAgentPass(agentLocation()); });
}

QString AutomaticScans::agentLocation() const
{
    // Read afresh for every pass: a file without a value keeps the last location.
    QString location = m_services.engine.currentLocation();
    m_services.settings.read(settings_schema::defaultScanLocation, location);
    return location.isEmpty() ? m_services.systemRoot : location;
}

void AutomaticScans::switchActiveAgent(bool on)
{
    m_activeAgent.switchTo(on);
    followState();
    m_activeAgent.store(m_services.settings);
    Q_EMIT activeAgentSwitched(on);
}

void AutomaticScans::storeActiveAgent()
{
    m_activeAgent.store(m_services.settings);
}

// ---------------------------------------------------------------- after a scan

void AutomaticScans::scanDone(DiskJob job)
{
    switch (job) {
    case DiskJob::ScheduledScan:
        m_scanSchedule.rearm();
        followState();
        Q_EMIT scanScheduleChanged();
        break;
    case DiskJob::FileScheduleScan:
        m_fileSchedule.finishDueScan();
        followState();
        break;
    case DiskJob::AgentPass:
        Q_EMIT agentPassFinished();
        break;
    case DiskJob::ManualScan:
    case DiskJob::RemovalSearch:
        break;
    }
}

} // namespace brindle

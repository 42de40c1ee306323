/*
 * Lets one disk job run at a time: begin() claims the disks by setting m_running, end() empties
 * it, and both clear m_skipsTold so that skip lines are counted per running job. A refused job is
 * not queued; its caller has to ask again.
 */
#include "ui/scan_coordinator.h"

#include "core/status_box.h"

namespace brindle {

ScanCoordinator::ScanCoordinator(StatusBox &statusBox, QObject *parent)
    : QObject(parent), m_statusBox(statusBox)
{
}

bool ScanCoordinator::begin(DiskJob job)
{
    if (m_running) {
        tellSkipped(job);
        return false;
    }
    m_running = job;
    m_skipsTold.clear();
    Q_EMIT jobStarted(job);
    return true;
}

void ScanCoordinator::end(DiskJob job)
{
    // Only the holder's own kind frees the disks: while ManualScan runs, end(AgentPass) changes
    // nothing, and neither does a second end().
    if (m_running != job)
        return;
    // Freed before jobEnded goes out, so a slot may call begin() for the next job at once.
    m_running.reset();
    m_skipsTold.clear();
    Q_EMIT jobEnded(job);
}

void ScanCoordinator::tellSkipped(DiskJob job)
{
    // The user pressed these and sees at once that nothing happened.
    if (job == DiskJob::ManualScan || job == DiskJob::RemovalSearch)
        return;
    // An agent pass refused thirty times during one long scan leaves a single line.
    if (m_skipsTold.contains(job))
        return;
    m_skipsTold.insert(job);
    m_statusBox.Append(skippedLine(job));
}

QString ScanCoordinator::skippedLine(DiskJob job)
{
    switch (job) {
    case DiskJob::ScheduledScan:
        return QStringLiteral("Scheduled scan skipped: another scan is running.");
    case DiskJob::FileScheduleScan:
        return QStringLiteral("Scheduled location scan skipped: another scan is running.");
    case DiskJob::AgentPass:
        return QStringLiteral("Active Agent pass skipped: another scan is running.");
    case DiskJob::ManualScan:
        return QStringLiteral("Scan not started: another scan is running.");
    case DiskJob::RemovalSearch:
        return QStringLiteral("Search not started: another scan is running.");
    }
    return {};
}

} // namespace brindle

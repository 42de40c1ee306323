#include "scan/disk_job_coordinator.h"

#include "core/status_box.h"

namespace brindle {

DiskJobCoordinator::DiskJobCoordinator(QObject *parent) : QObject(parent)
{
}

void DiskJobCoordinator::tellIn(StatusBox &statusBox) const
{
    connect(this, &DiskJobCoordinator::heldBack, &statusBox, [&statusBox](DiskJob job) {
        // The user who pressed Start Scan looks for the answer; the timers'
        // lines leave the reader's place in the box alone.
        if (job == DiskJob::ManualScan)
            statusBox.appendAndScroll(heldBackLine(job));
        else
            statusBox.append(heldBackLine(job));
    });
}

bool DiskJobCoordinator::waitsForTheDisks(DiskJob job)
{
    return job == DiskJob::ScheduledScan || job == DiskJob::FileScheduleScan ||
           job == DiskJob::RemovalSearch;
}

DiskJobCoordinator::Outcome DiskJobCoordinator::request(DiskJob job, std::function<void()> start)
{
    if (!m_running) {
        begin(job, start);
        return Outcome::Started;
    }
    tellHeldBack(job);
    if (!waitsForTheDisks(job))
        return Outcome::Refused;
    if (!isWaiting(job))
        m_waiting.append(Waiting{job, std::move(start)});
    return Outcome::Waiting;
}

void DiskJobCoordinator::begin(DiskJob job, const std::function<void()> &start)
{
    m_running = job;
    m_heldTold.clear();
    Q_EMIT jobStarted(job);
    // A job with nothing to do may end before its start returns; end() then
    // starts the next waiting job from here.
    if (start)
        start();
}

void DiskJobCoordinator::end(DiskJob job)
{
    if (m_running != job)
        return;
    m_running.reset();
    m_heldTold.clear();
    Q_EMIT jobEnded(job);
    startWaitingJobs();
}

void DiskJobCoordinator::startWaitingJobs()
{
    while (!m_running && !m_waiting.isEmpty()) {
        const Waiting next = m_waiting.takeFirst();
        begin(next.job, next.start);
    }
}

void DiskJobCoordinator::withdraw(DiskJob job)
{
    m_waiting.removeIf([job](const Waiting &waiting) { return waiting.job == job; });
}

void DiskJobCoordinator::withdrawAll()
{
    m_waiting.clear();
}

bool DiskJobCoordinator::isWaiting(DiskJob job) const
{
    for (const Waiting &waiting : m_waiting) {
        if (waiting.job == job)
            return true;
    }
    return false;
}

void DiskJobCoordinator::tellHeldBack(DiskJob job)
{
    // The removal window says itself that its search waits.
    if (job == DiskJob::RemovalSearch || m_heldTold.contains(job))
        return;
    m_heldTold.insert(job);
    Q_EMIT heldBack(job);
}

QString DiskJobCoordinator::heldBackLine(DiskJob job)
{
    switch (job) {
    case DiskJob::ScheduledScan:
        return QStringLiteral(
            "Scheduled scan waiting: it starts when the running scan has finished.");
    case DiskJob::FileScheduleScan:
        return QStringLiteral(
            "Scheduled location scan waiting: it starts when the running scan has finished.");
    case DiskJob::AgentPass:
        return QStringLiteral("Active Agent pass skipped: another scan is running.");
    case DiskJob::ManualScan:
        return QStringLiteral("Scan not started: another scan is running.");
    case DiskJob::RemovalSearch:
        return QStringLiteral("Search waiting: it starts when the running scan has finished.");
    }
    return {};
}

} // namespace brindle

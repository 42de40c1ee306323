#pragma once

#include <QObject>
#include <QSet>

#include <optional>

namespace brindle {

class StatusBox;

// The jobs that walk the disks. Only one runs at a time: they share the scan's
// working state, and two walks at once would only slow each other down.
enum class DiskJob { ManualScan, ScheduledScan, FileScheduleScan, AgentPass, RemovalSearch };

// Starts disk jobs one at a time. A job asked for while another runs does not
// start; a job that a timer asked for is told in the scan status box, once per
// kind for as long as the running job lasts, so that a countdown or the Active
// Agent ticking every second during a long scan does not fill the box.
class ScanCoordinator : public QObject {
    Q_OBJECT
public:
    explicit ScanCoordinator(StatusBox &statusBox, QObject *parent = nullptr);

    // Claims the disks for `job`; false, and the job must not run, while
    // another job holds them.
    bool begin(DiskJob job);
    // Gives the disks back; the job that holds them calls it when it ends.
    void end(DiskJob job);

    bool isBusy() const { return m_running.has_value(); }
    std::optional<DiskJob> running() const { return m_running; }

    // The status line of a job skipped because another was running.
    static QString skippedLine(DiskJob job);

Q_SIGNALS:
    void jobStarted(brindle::DiskJob job);
    void jobEnded(brindle::DiskJob job);

private:
    void tellSkipped(DiskJob job);

    StatusBox &m_statusBox;
    std::optional<DiskJob> m_running;
    QSet<DiskJob> m_skipsTold; // kinds already told during the running job
};

} // namespace brindle

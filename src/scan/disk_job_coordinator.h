#pragma once

#include "scan/disk_job.h"

#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <optional>

namespace brindle {

class StatusBox;

// Runs the disk jobs one at a time. A job asked for while the disks are free
// starts at once. While another job holds them:
//  - a scheduled scan, a location-schedule scan and the removal search wait,
//    one waiting entry per kind, and start in the order asked as soon as the
//    disks are free, so that no scheduled scan is lost for a whole period;
//  - an Active Agent pass is skipped: the agent asks again a second later;
//  - a manual scan is refused: the user pressed Start Scan and is told at once.
// What happens is told (heldBack(), and in the status box given to tellIn())
// once per kind for as long as the running job lasts, so that a countdown or
// the agent ticking every second during a long scan does not fill the box.
// The removal search is told in its own window instead.
class DiskJobCoordinator : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Started, Waiting, Refused };
    Q_ENUM(Outcome)

    explicit DiskJobCoordinator(QObject *parent = nullptr);

    // Every job held back is told in `statusBox` (the scan status box).
    void tellIn(StatusBox &statusBox) const;

    // Asks for the disks for `job`. Started: the disks are the job's and
    // start() has run; the job calls end() when it is over. Waiting: start()
    // runs when the disks are free (a second request of a waiting kind only
    // keeps the first). Refused: the job does not run.
    Outcome request(DiskJob job, std::function<void()> start);
    // Gives the disks back; the job that holds them calls it when it ends.
    // The first waiting job then starts.
    void end(DiskJob job);
    // A waiting job that is no longer wanted does not start.
    void withdraw(DiskJob job);
    // No waiting job starts any more: the program is ending.
    void withdrawAll();

    bool isBusy() const { return m_running.has_value(); }
    std::optional<DiskJob> running() const { return m_running; }
    bool isWaiting(DiskJob job) const;

    // The scan status box's line for a job that waits, is skipped or is refused.
    static QString heldBackLine(DiskJob job);

Q_SIGNALS:
    void jobStarted(brindle::DiskJob job);
    void jobEnded(brindle::DiskJob job);
    // A job waits, is skipped or is refused; once per kind while one job runs.
    void heldBack(brindle::DiskJob job);

private:
    struct Waiting {
        DiskJob job;
        std::function<void()> start;
    };

    static bool waitsForTheDisks(DiskJob job);
    void begin(DiskJob job, const std::function<void()> &start);
    void startWaitingJobs();
    void tellHeldBack(DiskJob job);

    std::optional<DiskJob> m_running;
    QList<Waiting> m_waiting; // in the order asked
    QSet<DiskJob> m_heldTold; // kinds already told during the running job
};

} // namespace brindle

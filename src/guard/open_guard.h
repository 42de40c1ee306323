#pragma once

#include "guard/clean_cache.h"
#include "guard/fanotify_group.h"
#include "guard/guard_counts.h"
#include "guard/guard_settings.h"
#include "guard/open_verdict.h"
#include "guard/pending_opens.h"

#include <QByteArrayList>

#include <condition_variable>
#include <functional>
#include <thread>

namespace brindle {

// On-access protection of some mounts: the kernel holds every run (and,
// where a detector could find something, every open) of a file on them
// until the guard answers. One thread reads the kernel's events and answers
// what needs no reading (the guard's own opens, files it judged clean and
// that did not change since); a pool of threads judges the rest through the
// event's descriptor; a watchdog lets go what waited past the budget.
// Clean files are remembered by the kernel (until written to) and by the
// guard (identity and times).
class OpenGuard {
public:
    // Told of each detected file, on a verdict thread; `refused` is false
    // when the watchdog had let the open go on before the verdict came.
    using DetectedHandler = std::function<void(const OpenJudgement &judgement, bool refused)>;

    OpenGuard(OpenVerdict verdict, GuardSettings settings, DetectedHandler detected);
    ~OpenGuard();
    OpenGuard(const OpenGuard &) = delete;
    OpenGuard &operator=(const OpenGuard &) = delete;

    // Starts guarding the mounts of these paths: empty on success, else why
    // not (then nothing is guarded).
    QString start(const QByteArrayList &mounts);
    // Answers what waits and ends; the kernel lets every open go on.
    void stop();

    const GuardCounts &counts() const { return m_counts; }
    std::size_t peakWaiting() const { return m_pending.peakWaiting(); }

private:
    void readEvents();
    bool takeEvents();
    void takeEvent(int fd, int pid);
    void judgeOpens(std::size_t slot);
    void settle(PendingOpen &open, const OpenJudgement &judgement);
    void rememberClean(int fd, const FileStamp &stamp);
    void watch();

    OpenVerdict m_verdict;
    GuardSettings m_settings;
    DetectedHandler m_detected;
    FanotifyGroup m_group;
    CleanCache m_cache;
    PendingOpens m_pending;
    GuardCounts m_counts;
    int m_wakeFd = -1;
    int m_ownPid = 0;
    std::atomic<bool> m_stopping{false};
    std::mutex m_watchMutex;
    std::condition_variable m_watchWake;
    std::thread m_reader;
    std::thread m_watchdog;
    std::vector<std::thread> m_judges;
};

} // namespace brindle

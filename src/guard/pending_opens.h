#pragma once

#include "guard/pending_open.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace brindle {

// The opens waiting for a verdict thread, and those the threads are judging:
// at most `limit` wait (the thread that reads the kernel's events waits for
// room, and the kernel holds the rest), one is judged per thread. The
// watchdog takes from both what has waited too long.
//
// A verdict thread that finds nothing to judge first watches the queue for a
// moment before it sleeps, one thread at a time: opens come one after the
// other (a program reading its files, a build), and a sleeping thread's
// wake-up costs more than the verdict on a small file.
class PendingOpens {
public:
    static constexpr std::chrono::microseconds kWatchBeforeSleep{200};

    PendingOpens(std::size_t limit, std::size_t threads);

    // Waits for room; false when the guard ends meanwhile.
    bool push(std::shared_ptr<PendingOpen> open);
    // For the verdict thread `slot`: the next open to judge, which stays its
    // own until done(); none when the guard ends.
    std::shared_ptr<PendingOpen> take(std::size_t slot);
    void done(std::size_t slot);

    // What was read before `deadline` and is not answered yet: the waiting
    // ones leave the queue.
    std::vector<std::shared_ptr<PendingOpen>> overdue(PendingOpen::Clock::time_point deadline);

    // Wakes every waiting thread for the guard's end.
    void end();

    std::size_t peakWaiting() const;

private:
    void watchForWork();

    const std::size_t m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_room;
    std::condition_variable m_work;
    std::deque<std::shared_ptr<PendingOpen>> m_waiting;
    std::vector<std::shared_ptr<PendingOpen>> m_judged;
    std::size_t m_peakWaiting = 0;
    bool m_ended = false;
    // Read without the lock by the thread that watches for work.
    std::atomic<std::size_t> m_waitingCount{0};
    std::atomic<bool> m_endedSeen{false};
    std::atomic<bool> m_watching{false};
};

} // namespace brindle

/*
 * Hands opens from the reading thread to the verdict threads and lets the watchdog see both the
 * queued ones and those being judged. One mutex guards the queue, the slots and the end flag; the
 * atomics only mirror them for a look without the lock, and whatever they suggest is checked again
 * under it. Each take() that returns an open must be followed by done() with the same slot.
 */
#include "guard/pending_opens.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace brindle {

// A limit of 0 would leave push() waiting for room that never comes, so at least one open may
// wait.
PendingOpens::PendingOpens(std::size_t limit, std::size_t threads)
    : m_limit(std::max<std::size_t>(limit, 1)), m_judged(threads)
{
}

bool PendingOpens::push(std::shared_ptr<PendingOpen> open)
{
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [this] { return m_ended || m_waiting.size() < m_limit; });
    if (m_ended)
        return false;
    m_waiting.push_back(std::move(open));
    m_waitingCount.store(m_waiting.size(), std::memory_order_release);
    m_peakWaiting = std::max(m_peakWaiting, m_waiting.size());
    // Unlocked first, so that the woken thread does not run straight into the held mutex.
    lock.unlock();
    m_work.notify_one();
    return true;
}

void PendingOpens::watchForWork()
{
    if (m_watching.exchange(true, std::memory_order_acquire))
        return; // another thread watches already: this one sleeps
    const auto until = std::chrono::steady_clock::now() + kWatchBeforeSleep;
    // Leaving this loop promises nothing: take() locks and tests the queue itself.
    while (m_waitingCount.load(std::memory_order_acquire) == 0 &&
           !m_endedSeen.load(std::memory_order_relaxed) &&
           std::chrono::steady_clock::now() < until) {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }
    m_watching.store(false, std::memory_order_release);
}

std::shared_ptr<PendingOpen> PendingOpens::take(std::size_t slot)
{
    if (m_waitingCount.load(std::memory_order_acquire) == 0)
        watchForWork();
    std::unique_lock lock(m_mutex);
    m_work.wait(lock, [this] { return m_ended || !m_waiting.empty(); });
    // The end comes before the queue: opens still waiting are not handed out any more.
    if (m_ended)
        return {};
    std::shared_ptr<PendingOpen> open = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_waitingCount.store(m_waiting.size(), std::memory_order_release);
    // Set under the same lock as the removal, so overdue() finds the open either in the queue or
    // in its slot, never in neither.
    m_judged[slot] = open;
    m_room.notify_one();
    return open;
}

void PendingOpens::done(std::size_t slot)
{
    std::shared_ptr<PendingOpen> judged;
    {
        const std::lock_guard lock(m_mutex);
        judged = std::move(m_judged[slot]);
    }
    // Its descriptor closes here, outside the lock.
}

std::vector<std::shared_ptr<PendingOpen>>
PendingOpens::overdue(PendingOpen::Clock::time_point deadline)
{
    std::vector<std::shared_ptr<PendingOpen>> late;
    const std::lock_guard lock(m_mutex);
    // Read in order, so the waiting ones are overdue from the front.
    while (!m_waiting.empty() && m_waiting.front()->readAt() < deadline) {
        late.push_back(std::move(m_waiting.front()));
        m_waiting.pop_front();
    }
    m_waitingCount.store(m_waiting.size(), std::memory_order_release);
    if (!late.empty())
        m_room.notify_all();
    // These stay in their slots, as a verdict thread is still using the descriptor; the caller
    // gets a second reference.
    for (const std::shared_ptr<PendingOpen> &open : m_judged) {
        if (open && !open->answered() && open->readAt() < deadline)
            late.push_back(open);
    }
    return late;
}

void PendingOpens::end()
{
    // Without the lock, a thread could test m_ended, miss the notification and then sleep for
    // good.
    const std::lock_guard lock(m_mutex);
    m_ended = true;
    m_endedSeen.store(true, std::memory_order_relaxed);
    m_room.notify_all();
    m_work.notify_all();
}

std::size_t PendingOpens::peakWaiting() const
{
    const std::lock_guard lock(m_mutex);
    return m_peakWaiting;
}

} // namespace brindle

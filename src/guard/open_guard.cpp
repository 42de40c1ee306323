/*
 * Runs the guard's threads around one fanotify descriptor. The reader takes events in batches,
 * answers the easy ones itself and queues the others in m_pending; verdict threads take them from
 * there, judge them and settle them, while the watchdog answers the overdue ones. A verdict thread
 * and the watchdog may both try to answer the same open, and PendingOpen lets the first one win. A
 * file judged clean gets a kernel mark and then a cache entry, in that order. stop() must end the
 * queue before it joins the threads, and close the group only after they are gone.
 */
#include "guard/open_guard.h"

#include <algorithm>
#include <array>
#include <chrono>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brindle {

namespace {

// The constructor sizes the slots of m_pending with this count and start() numbers its threads by
// it, so both must get the same value. hardware_concurrency() may return 0 when it cannot tell,
// which the minimum of two also covers.
std::size_t threadCount(const GuardSettings &settings)
{
    if (settings.verdictThreads > 0)
        return settings.verdictThreads;
    return std::max<std::size_t>(2, std::thread::hardware_concurrency());
}

constexpr std::chrono::microseconds kLookBeforeSleep{100};

// Opens come one after another (a program reading its files): before it
// sleeps, the reading thread looks again for a moment, as a wake-up costs
// more than the look.
int pollEvents(std::array<pollfd, 2> &watched)
{
    const auto until = std::chrono::steady_clock::now() + kLookBeforeSleep;
    do {
        // Any result but 0 ends the look, an error (-1) as well, which readEvents() then sorts out
        // by errno.
        if (const int ready = ::poll(watched.data(), watched.size(), 0); ready != 0)
            return ready;
    } while (std::chrono::steady_clock::now() < until);
    // This sleeps without a time limit, so only an event, a signal or the wake descriptor that
    // stop() writes to can end it.
    return ::poll(watched.data(), watched.size(), -1);
}

} // namespace

OpenGuard::OpenGuard(OpenVerdict verdict, GuardSettings settings, DetectedHandler detected)
    : m_verdict(std::move(verdict)), m_settings(settings), m_detected(std::move(detected)),
      m_pending(settings.waitingLimit, threadCount(settings)), m_ownPid(int(::getpid()))
{
}

OpenGuard::~OpenGuard()
{
    stop();
}

QString OpenGuard::start(const QByteArrayList &mounts)
{
    if (QString failed = m_group.open(); !failed.isEmpty())
        return failed;
    // Asked once for all mounts: without known names or a detector that reads files, only runs are
    // held and plain opens cost nothing.
    const bool opens = m_verdict.judgesOpens();
    for (const QByteArray &mount : mounts) {
        if (QString failed = m_group.guardMount(mount, opens); !failed.isEmpty()) {
            // Marks belong to the group, so closing it also drops those already set on earlier
            // mounts.
            m_group.close();
            return failed;
        }
    }
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    const std::size_t threads = threadCount(m_settings);
    for (std::size_t slot = 0; slot < threads; ++slot)
        m_judges.emplace_back([this, slot] { judgeOpens(slot); });
    m_watchdog = std::thread([this] { watch(); });
    m_reader = std::thread([this] { readEvents(); });
    return {};
}

void OpenGuard::stop()
{
    // A second call, or one on a guard that never started its reader, ends here, which lets the
    // destructor call stop() again without harm.
    if (m_stopping.exchange(true) || !m_reader.joinable())
        return;
    // An eventfd takes exactly eight bytes. Nobody reads the counter back, so the descriptor stays
    // readable and the reader cannot miss the wake-up.
    const quint64 one = 1;
    (void)!::write(m_wakeFd, &one, sizeof one);
    // First, as the reader may be waiting for room in a full queue.
    m_pending.end();
    m_reader.join();
    {
        const std::lock_guard lock(m_watchMutex);
        m_watchWake.notify_all();
    }
    m_watchdog.join();
    for (std::thread &judge : m_judges)
        judge.join();
    // Whatever is still held goes on as the descriptor closes.
    m_group.close();
    ::close(m_wakeFd);
}

void OpenGuard::readEvents()
{
    std::array<pollfd, 2> watched{pollfd{m_group.fd(), POLLIN, 0}, pollfd{m_wakeFd, POLLIN, 0}};
    while (!m_stopping.load()) {
        if (pollEvents(watched) < 0 && errno != EINTR)
            return;
        if ((watched[1].revents & POLLIN) || !takeEvents())
            return;
    }
}

bool OpenGuard::takeEvents()
{
    // The kernel writes whole event records into this buffer and they are read in place, hence the
    // alignment.
    alignas(fanotify_event_metadata) std::array<char, 64 * 1024> buffer;
    for (;;) {
        const ssize_t length = ::read(m_group.fd(), buffer.data(), buffer.size());
        // The group does not block, so EAGAIN means that the queue is drained and the reader may
        // go back to polling. Other errors end the reading thread.
        if (length < 0)
            return errno == EAGAIN || errno == EINTR;
        auto *event = reinterpret_cast<const fanotify_event_metadata *>(buffer.data());
        for (ssize_t left = length; FAN_EVENT_OK(event, left);
             event = FAN_EVENT_NEXT(event, left)) {
            if (event->vers != FANOTIFY_METADATA_VERSION)
                return false; // a kernel that speaks another language: let everything go
            // An event without a descriptor, such as the one for a queue overflow, has nothing to
            // answer or to close.
            if (event->fd >= 0)
                takeEvent(event->fd, event->pid);
        }
    }
}

// On the reading thread: what can be answered at once is, the rest waits
// for a verdict thread.
void OpenGuard::takeEvent(int fd, int pid)
{
    if (pid == m_ownPid) {
        // Its own reads (the program folder's data, a reread through /proc)
        // would otherwise wait for itself.
        m_counts.ownOpens.fetch_add(1, std::memory_order_relaxed);
        PendingOpen::answerEvent(m_group.fd(), fd, true);
        ::close(fd);
        return;
    }
    // Zeroed first, so that the stamp below is made from defined values even when fstat() fails;
    // such a file counts as not regular and is let go at the end.
    struct stat status {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    const FileStamp stamp = FileStamp::of(status);
    if (regular && m_cache.holds(stamp)) {
        m_counts.fromCache.fetch_add(1, std::memory_order_relaxed);
        // The kernel may have dropped its mark along with the inode, as an evictable mark does not
        // hold it in memory. Setting it again spares the next event.
        m_group.ignoreUntilModified(fd);
    } else if (regular && !m_verdict.mayFind(stamp.size)) {
        m_counts.unread.fetch_add(1, std::memory_order_relaxed);
        rememberClean(fd, stamp);
    } else if (regular) {
        auto open = std::make_shared<PendingOpen>(m_group.fd(), fd, pid_t(pid), stamp,
                                                  PendingOpen::Clock::now());
        // Once queued, the descriptor belongs to the PendingOpen and must not be closed here. A
        // failed push means the guard is ending, so the open is let go.
        if (!m_pending.push(open))
            open->answer(true);
        return;
    }
    PendingOpen::answerEvent(m_group.fd(), fd, true);
    ::close(fd);
}

void OpenGuard::judgeOpens(std::size_t slot)
{
    while (std::shared_ptr<PendingOpen> open = m_pending.take(slot)) {
        // The watchdog may have answered between take() and here; a verdict would then only cost
        // time.
        if (!open->answered()) {
            m_counts.judged.fetch_add(1, std::memory_order_relaxed);
            settle(*open, m_verdict.judge(open->fd(), open->pid(), open->stamp(), m_stopping));
        }
        // The slot still holds a reference, so the descriptor normally closes in done(), unless
        // the watchdog has a copy at that moment.
        open.reset();
        m_pending.done(slot);
    }
}

void OpenGuard::settle(PendingOpen &open, const OpenJudgement &judgement)
{
    switch (judgement.kind) {
    case OpenJudgement::Kind::Detected: {
        // Answered before the handler is told, so that a slow handler does not keep the opening
        // process waiting.
        const bool refused = open.answer(false);
        (refused ? m_counts.denied : m_counts.foundLate).fetch_add(1);
        if (m_detected)
            m_detected(judgement, refused);
        return;
    }
    case OpenJudgement::Kind::Clean:
        // Marked before the answer, while the opening process is still held and cannot yet write
        // through this open.
        rememberClean(open.fd(), open.stamp());
        break;
    case OpenJudgement::Kind::Unjudged:
        break;
    }
    open.answer(true);
}

void OpenGuard::rememberClean(int fd, const FileStamp &stamp)
{
    // Without a kernel mark the file is not cached either, and its next open is judged in full.
    if (!m_group.ignoreUntilModified(fd))
        return;
    // A write between the read and the mark would not have cleared it: the
    // file must still be as it was read.
    struct stat after {};
    if (::fstat(fd, &after) != 0 || !(FileStamp::of(after) == stamp)) {
        m_group.stopIgnoring(fd);
        return;
    }
    m_cache.keep(stamp);
}

void OpenGuard::watch()
{
    // A tenth of the budget, but at least 10 ms: a budget of 2000 ms is checked every 200 ms, so
    // an open is answered after some 2200 ms at the latest, while a budget of 50 ms gives 10 ms
    // and not 5.
    const auto interval = std::max(std::chrono::milliseconds(10), m_settings.budget / 10);
    std::unique_lock lock(m_watchMutex);
    while (!m_stopping.load()) {
        // A wake-up too early or missed does no harm: the loop looks at the clock and at
        // m_stopping again each time round.
        m_watchWake.wait_for(lock, interval);
        const auto deadline = PendingOpen::Clock::now() - m_settings.budget;
        for (const std::shared_ptr<PendingOpen> &open : m_pending.overdue(deadline)) {
            if (open->answer(!m_settings.denyOnTimeout))
                m_counts.byWatchdog.fetch_add(1, std::memory_order_relaxed);
        }
    }
}

} // namespace brindle

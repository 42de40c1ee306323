#include "platform/leavable_worker.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace brindle {

namespace {

std::atomic<int> g_leftBehind{0};

} // namespace

// What the owner and the work's thread share of one run.
struct LeavableWorker::Run {
    std::mutex mutex;
    std::condition_variable ended;
    bool finished = false;
    LeavableWorker *owner = nullptr; // null once the run was left behind
};

void LeavableWorker::Handoff::post(std::function<void()> call) const
{
    const std::lock_guard lock(m_run->mutex);
    LeavableWorker *owner = m_run->owner;
    if (!owner)
        return;
    // The owner clears `owner` under the lock before it goes, and a call
    // queued for it before that dies with it; one that arrives after the
    // run was left is dropped there.
    QMetaObject::invokeMethod(
        owner,
        [owner, run = m_run, call = std::move(call)] {
            if (owner->m_run == run)
                call();
        },
        Qt::QueuedConnection);
}

LeavableWorker::LeavableWorker(QObject *parent) : QObject(parent)
{
}

LeavableWorker::~LeavableWorker()
{
    leave();
}

bool LeavableWorker::start(std::function<void(const Handoff &)> work, std::function<void()> done)
{
    if (m_run)
        return false;
    auto run = std::make_shared<Run>();
    run->owner = this;
    try {
        std::thread([run, work = std::move(work)] {
            work(Handoff(run));
            const std::lock_guard lock(run->mutex);
            run->finished = true;
            run->ended.notify_all();
            LeavableWorker *owner = run->owner;
            if (!owner) {
                g_leftBehind.fetch_sub(1);
                return;
            }
            QMetaObject::invokeMethod(
                owner, [owner, run] { owner->runEnded(run); }, Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error &) {
        return false; // no thread to be had: nothing runs
    }
    m_run = std::move(run);
    m_done = std::move(done);
    return true;
}

bool LeavableWorker::waitFor(std::chrono::milliseconds limit)
{
    if (!m_run)
        return true;
    std::unique_lock lock(m_run->mutex);
    return m_run->ended.wait_for(lock, limit, [this] { return m_run->finished; });
}

void LeavableWorker::leave()
{
    if (!m_run)
        return;
    {
        const std::lock_guard lock(m_run->mutex);
        m_run->owner = nullptr;
        if (!m_run->finished)
            g_leftBehind.fetch_add(1);
    }
    m_run.reset();
    m_done = {};
}

int LeavableWorker::leftBehindCount()
{
    return g_leftBehind.load();
}

void LeavableWorker::runEnded(const std::shared_ptr<Run> &run)
{
    if (m_run != run)
        return;
    m_run.reset();
    const std::function<void()> done = std::move(m_done);
    m_done = {};
    if (done)
        done();
}

} // namespace brindle

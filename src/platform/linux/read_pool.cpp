#include "platform/linux/read_pool.h"

#include <algorithm>

namespace brindle {

ReadPool::ReadPool(int threadCount) : m_threadCount(std::max(threadCount, 0))
{
}

ReadPool::~ReadPool()
{
    {
        const std::lock_guard lock(m_mutex);
        m_shuttingDown = true;
    }
    m_batchWaiting.notify_all();
    for (std::thread &thread : m_threads)
        thread.join();
}

void ReadPool::startThreads()
{
    m_threads.reserve(std::size_t(m_threadCount));
    for (int i = 0; i < m_threadCount; ++i)
        m_threads.emplace_back([this] { threadLoop(); });
}

void ReadPool::runAll(std::size_t count, const std::function<void(std::size_t)> &job)
{
    if (count == 0)
        return;
    Batch batch{count, &job, 0, 0};
    std::unique_lock lock(m_mutex);
    if (count > 1 && m_threadCount > 0) {
        if (m_threads.empty())
            startThreads();
        m_open.push_back(&batch);
        // The caller takes a share itself: wake no more threads than are left.
        const std::size_t helpers = std::min(count - 1, std::size_t(m_threadCount));
        for (std::size_t i = 0; i < helpers; ++i)
            m_batchWaiting.notify_one();
    }
    std::size_t index = 0;
    while (claim(batch, index))
        runClaimed(lock, batch, index);
    m_batchDone.wait(lock, [&] { return batch.done == batch.count; });
}

bool ReadPool::claim(Batch &batch, std::size_t &index)
{
    if (batch.claimed >= batch.count)
        return false;
    index = batch.claimed++;
    if (batch.claimed == batch.count) {
        const auto open = std::find(m_open.begin(), m_open.end(), &batch);
        if (open != m_open.end())
            m_open.erase(open);
    }
    return true;
}

void ReadPool::runClaimed(std::unique_lock<std::mutex> &lock, Batch &batch, std::size_t index)
{
    lock.unlock();
    (*batch.job)(index);
    lock.lock();
    // The batch lives on its caller's stack: once its last call is done it
    // may be gone, so only the pool's own condition is touched after this.
    if (++batch.done == batch.count)
        m_batchDone.notify_all();
}

void ReadPool::threadLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_batchWaiting.wait(lock, [&] { return !m_open.empty() || m_shuttingDown; });
        if (m_open.empty())
            return;
        Batch &batch = *m_open.front();
        std::size_t index = 0;
        if (claim(batch, index))
            runClaimed(lock, batch, index);
    }
}

} // namespace brindle

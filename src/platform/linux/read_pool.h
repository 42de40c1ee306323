#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace brindle {

// Threads that read and hash files for the listing threads of a walk, so
// that the files of one folder are read side by side rather than one after
// the other on the thread that listed it. A listing thread hands over a
// batch and takes its share of it too, then waits for the rest: a batch is
// bounded by whoever makes it, and a listing thread never waits on reads
// other than its own. The threads start on the first batch that needs them,
// so a walk that reads nothing never starts one.
class ReadPool {
public:
    explicit ReadPool(int threadCount);
    ~ReadPool();
    ReadPool(const ReadPool &) = delete;
    ReadPool &operator=(const ReadPool &) = delete;

    // Calls job(0) to job(count - 1), each once, on the pool's threads and
    // the caller's; returns when every call has returned.
    void runAll(std::size_t count, const std::function<void(std::size_t)> &job);

private:
    struct Batch {
        std::size_t count = 0;
        const std::function<void(std::size_t)> *job = nullptr;
        std::size_t claimed = 0; // under m_mutex, as is done
        std::size_t done = 0;
    };

    void startThreads();
    void threadLoop();
    // Claims the next call of `batch` (under the lock); false when all are claimed.
    bool claim(Batch &batch, std::size_t &index);
    void runClaimed(std::unique_lock<std::mutex> &lock, Batch &batch, std::size_t index);

    const int m_threadCount;
    std::mutex m_mutex;
    std::condition_variable m_batchWaiting;
    std::condition_variable m_batchDone;
    std::deque<Batch *> m_open; // batches with calls not yet claimed
    std::vector<std::thread> m_threads;
    bool m_shuttingDown = false;
};

} // namespace brindle

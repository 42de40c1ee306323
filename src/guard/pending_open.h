#pragma once

#include "guard/file_stamp.h"

#include <sys/types.h>

#include <atomic>
#include <chrono>

namespace brindle {

// One open the kernel holds until the guard answers it: the descriptor the
// event came with (closed with this object, after the answer), the process
// that opens, the file's stamp and when the event was read. Answered once:
// by the thread that judged it or by the watchdog, whichever comes first.
class PendingOpen {
public:
    using Clock = std::chrono::steady_clock;

    PendingOpen(int fanotifyFd, int fd, pid_t pid, FileStamp stamp, Clock::time_point readAt)
        : m_fanotifyFd(fanotifyFd), m_fd(fd), m_pid(pid), m_stamp(stamp), m_readAt(readAt)
    {
    }
    ~PendingOpen();
    PendingOpen(const PendingOpen &) = delete;
    PendingOpen &operator=(const PendingOpen &) = delete;

    // Lets the open go on or refuses it; true when this call was the answer,
    // false when it had been answered already.
    bool answer(bool allow);
    bool answered() const { return m_answered.load(std::memory_order_acquire); }

    int fd() const { return m_fd; }
    pid_t pid() const { return m_pid; }
    const FileStamp &stamp() const { return m_stamp; }
    Clock::time_point readAt() const { return m_readAt; }

    // The one answer to an event, written straight away.
    static void answerEvent(int fanotifyFd, int fd, bool allow);

private:
    int m_fanotifyFd;
    int m_fd;
    pid_t m_pid;
    FileStamp m_stamp;
    Clock::time_point m_readAt;
    std::atomic<bool> m_answered{false};
};

} // namespace brindle

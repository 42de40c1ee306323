#pragma once

#include <QtGlobal>

#include <atomic>

namespace brindle {

// What the guard did since it started, readable from any thread.
struct GuardCounts {
    std::atomic<quint64> judged{0};     // read by the verdict threads
    std::atomic<quint64> denied{0};     // refused for what was found
    std::atomic<quint64> fromCache{0};  // answered from the guard's own memory of clean files
    std::atomic<quint64> unread{0};     // let go at once: its size no detector reads
    std::atomic<quint64> byWatchdog{0}; // answered when the budget ran out
    std::atomic<quint64> foundLate{0};  // found after the watchdog had let it go
    std::atomic<quint64> ownOpens{0};   // the guard's own, never held
};

} // namespace brindle

#pragma once

#include <chrono>
#include <cstddef>

namespace brindle {

// How the guard answers: the time an open may be held at most, what it is
// then told, how many threads judge and how many opens may wait for them.
struct GuardSettings {
    std::chrono::milliseconds budget{2000};
    // Off: an open that waited the whole budget goes on unjudged, so that a
    // slow or stuck verdict never stops the machine. On: it is refused.
    bool denyOnTimeout = false;
    std::size_t verdictThreads = 0; // 0: one per core, at least two
    std::size_t waitingLimit = 1024;
};

} // namespace brindle

#pragma once

#include <ctime>

// The CPU time this process has used so far, every thread's, in seconds.
inline double processCpuSeconds()
{
    struct timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

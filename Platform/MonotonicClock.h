#pragma once

#include <ctime>

// Seconds of CLOCK_MONOTONIC: the one clock of a recording's frames, sound, pointer and cursor.
namespace MonotonicClock {

inline double seconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace MonotonicClock

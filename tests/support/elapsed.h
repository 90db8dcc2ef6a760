// Elapsed wall time for the generous timing checks of the tests.
#pragma once
#include <chrono>

namespace olvextest {

using Clock = std::chrono::steady_clock;

inline long MsSince(Clock::time_point t) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

}  // namespace olvextest

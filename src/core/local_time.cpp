/*
 * Splits a single system clock reading into calendar fields and milliseconds, so both belong to
 * the same second: 1234567 ms gives second 1234 and 567 ms.
 */
#include "core/local_time.h"

#include <chrono>
#include <ctime>

#include "platform/clock.h"

namespace ox {

LocalTime LocalNow() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    std::tm tm{};
    platform::LocalTimeOf(static_cast<std::time_t>(ms / 1000), &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
            static_cast<int>(ms % 1000)};
}

}  // namespace ox

#include "platform/clock.h"

#include <windows.h>

#include <chrono>

namespace ox::platform {

bool LocalTimeOf(std::time_t t, std::tm* out) { return ::localtime_s(out, &t) == 0; }

LocalTime LocalNow() {
    auto now = std::chrono::system_clock::now();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    LocalTimeOf(t, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
            static_cast<int>(ms % 1000)};
}

uint32_t ProcessId() { return static_cast<uint32_t>(::GetCurrentProcessId()); }

}  // namespace ox::platform

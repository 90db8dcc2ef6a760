/*
 * Wraps local time and the process id; localtime_s here takes the result first.
 */
#include "platform/clock.h"

#include <windows.h>


namespace ox::platform {

bool LocalTimeOf(std::time_t t, std::tm* out) { return ::localtime_s(out, &t) == 0; }

uint32_t ProcessId() { return static_cast<uint32_t>(::GetCurrentProcessId()); }

}  // namespace ox::platform

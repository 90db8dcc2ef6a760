/*
 * Fills the caller's own tm through localtime_r, so threads share no buffer.
 */
#include "platform/clock.h"

#include <unistd.h>

namespace ox::platform {

bool LocalTimeOf(std::time_t t, std::tm* out) { return ::localtime_r(&t, out) != nullptr; }

uint32_t ProcessId() { return static_cast<uint32_t>(::getpid()); }

}  // namespace ox::platform

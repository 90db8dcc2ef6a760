// Platform layer: local calendar time and process identity.
#pragma once
#include <cstdint>
#include <ctime>

namespace ox::platform {

bool LocalTimeOf(std::time_t t, std::tm* out);  // thread-safe localtime
uint32_t ProcessId();

}  // namespace ox::platform

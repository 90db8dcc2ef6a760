// Waits that tests and trials may shorten through the environment.
#pragma once
#include <cstdint>

namespace ox {

// The number of milliseconds in the environment variable name when it holds
// a number above 0, else fallback.
uint32_t EnvWaitMs(const char* name, uint32_t fallback);

}  // namespace ox

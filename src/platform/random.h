// Platform layer: the system's cryptographically strong random source.
#pragma once
#include <cstddef>

namespace ox::platform {

// Fills n bytes; false when the source fails.
bool StrongRandom(void* out, size_t n);

}  // namespace ox::platform

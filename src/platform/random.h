// Platform layer: the system's cryptographically strong random source.
#pragma once
#include <cstddef>

namespace ox::platform {

// Fills n bytes.  False only when the system source itself fails; the
// buffer must not be used then.
bool StrongRandom(void* out, size_t n);

}  // namespace ox::platform

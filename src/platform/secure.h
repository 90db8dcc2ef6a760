// Platform layer: zeroing that the optimiser may not remove.
#pragma once
#include <cstddef>

namespace ox::platform {

void SecureZero(void* p, size_t n);

}  // namespace ox::platform

// The Windows error number that stands for a POSIX errno value, so that
// both builds report the same results.
#pragma once
#include <cstdint>

namespace ox::platform {

int32_t WindowsErrorFromErrno(int e);

}  // namespace ox::platform

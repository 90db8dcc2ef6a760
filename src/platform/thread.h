// Platform layer: detached threads of the C runtime.
#pragma once
#include <cstdint>

namespace ox::platform {

using ThreadFn = void (*)(uint32_t arg);

// Starts fn(arg) on a new detached thread: 0, or the positive C-runtime
// error number when the thread cannot be started.
int32_t StartDetachedThread(ThreadFn fn, uint32_t arg);

}  // namespace ox::platform

// Platform layer: threads of the C runtime.
#pragma once
#include <cstdint>

namespace ox::platform {

using ThreadFn = void (*)(uint32_t arg);

// Starts fn(arg) on a new detached thread: 0, or the positive C-runtime
// error number when the thread cannot be started.
int32_t StartDetachedThread(ThreadFn fn, uint32_t arg);

// A thread the starter waits for (the C runtime's thread start, default
// stack).  0 and *out written, or the positive error number.
using ThreadHandle = uintptr_t;
using ThreadBody = void (*)(void* arg);
int32_t StartThread(ThreadHandle* out, ThreadBody fn, void* arg);
// Waits without limit for the thread to end and releases its handle.
void JoinThread(ThreadHandle thread);

}  // namespace ox::platform

// Platform layer: keeping the calling thread's window messages flowing
// while a worker runs.
#pragma once
#include <atomic>
#include <cstdint>

namespace ox::platform {

// True for a message to take off the queue without translating or
// dispatching it.
using MessageFilter = bool (*)(uint32_t message);

// Windows: takes every waiting message of the thread's queue (all windows,
// PM_REMOVE); drop(message) true discards it, else TranslateMessage and
// DispatchMessageA.  When the queue is empty, returns once done reads 1
// (acquire), else sleeps 10 ms and repeats.  drop null: nothing discarded.
// POSIX: a thread has no message queue of its own to pump: this returns at
// once and the caller waits for the worker by joining it.
void PumpMessagesUntil(const std::atomic<int32_t>& done, MessageFilter drop);

}  // namespace ox::platform

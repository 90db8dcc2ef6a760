#include "platform/message_pump.h"

namespace ox::platform {

// No queue of the caller's to keep flowing: the caller's join on the
// worker is the whole wait, without a 10 ms polling step.
void PumpMessagesUntil(const std::atomic<int32_t>&, MessageFilter) {}

}  // namespace ox::platform

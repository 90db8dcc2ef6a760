#include "platform/message_pump.h"

#include <time.h>

namespace ox::platform {

void PumpMessagesUntil(const std::atomic<int32_t>& done, MessageFilter) {
    const timespec step{0, 10 * 1000 * 1000};
    while (done.load(std::memory_order_acquire) != 1) ::nanosleep(&step, nullptr);
}

}  // namespace ox::platform

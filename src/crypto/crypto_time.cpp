/*
 * Reads the system clock as a time_t and splits a time into local calendar fields through the
 * platform layer.
 */
#include "crypto/crypto_time.h"

#include <chrono>
#include <cstring>

#include "platform/clock.h"

namespace ox {

std::time_t CurrentTime() {
    return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

void LocalTimeOf(std::tm* out, std::time_t t) {
    if (!platform::LocalTimeOf(t, out)) std::memset(out, 0, sizeof *out);
}

}  // namespace ox

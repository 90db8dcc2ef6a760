// Platform layer: the hardware addresses of the machine's IPv4 network
// adapters, in the platform's own adapter order.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox::platform {

struct AdapterAddress {
    uint8_t length;      // 0 to 8
    uint8_t bytes[8];
};

// Fills up to cap entries and their count.  False when the list cannot be
// obtained, including a machine without IPv4 adapters.
bool ListAdapterAddresses(AdapterAddress* out, size_t cap, size_t* count);

}  // namespace ox::platform

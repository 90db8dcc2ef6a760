// The IPv4 adapter list of the IP Helper API.
#include "platform/adapters.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <cstdlib>
#include <cstring>

namespace ox::platform {

// Copies hardware addresses, not IP addresses, in the system's order. Adapters beyond cap are left
// out without an error, and *count is written only on success.
bool ListAdapterAddresses(AdapterAddress* out, size_t cap, size_t* count) {
    ULONG size = 0;
    // Without a buffer the call reports the size it needs through this error; any other result
    // ends the listing.
    if (::GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0) return false;
    IP_ADAPTER_INFO* list = static_cast<IP_ADAPTER_INFO*>(std::malloc(size));
    if (list == nullptr) return false;
    if (::GetAdaptersInfo(list, &size) != NO_ERROR) {
        std::free(list);
        return false;
    }
    size_t n = 0;
    for (IP_ADAPTER_INFO* a = list; a != nullptr && n < cap; a = a->Next) {
        AdapterAddress addr{};
        // A 6-byte address leaves the last two of 8 bytes zero.
        size_t len = a->AddressLength > 8 ? 8 : a->AddressLength;
        std::memcpy(addr.bytes, a->Address, len);
        addr.length = static_cast<uint8_t>(len);
        out[n++] = addr;
    }
    std::free(list);
    *count = n;
    return true;
}

}  // namespace ox::platform

/*
 * Lists the machine's adapters and writes the first suitable address as text.
 */
#include "utility/mac_address.h"

#include <cstdio>

namespace ox {

namespace {
constexpr size_t kAdapterMax = 64;
}

size_t FormatFirstMac(const platform::AdapterAddress* list, size_t count, char* out) {
    out[0] = '\0';
    for (size_t i = 0; i < count; ++i) {
        const platform::AdapterAddress& a = list[i];
        if (a.bytes[0] == 0) continue;  // skipped whatever the other bytes are
        size_t n = 0;
        // Eight bytes at most, which keeps the text within kMacTextMax: 7 * 3 + 2 = 23.
        size_t len = a.length > 8 ? 8 : a.length;
        for (size_t b = 0; b < len; ++b) {
            // Size 4 holds two digits, the dash and a NUL. n advances past the characters only, so
            // the next byte overwrites the NUL.
            std::snprintf(out + n, 4, b + 1 < len ? "%02X-" : "%02X", a.bytes[b]);
            n += b + 1 < len ? 3 : 2;
        }
        out[n] = '\0';
        return n;
    }
    return 0;
}

bool ReadMacAddress(char* out) {
    platform::AdapterAddress list[kAdapterMax];
    size_t count = 0;
    if (!platform::ListAdapterAddresses(list, kAdapterMax, &count)) return false;
    FormatFirstMac(list, count, out);
    return true;
}

}  // namespace ox

// The machine's MAC address as text: two upper-case hex digits per byte,
// joined by "-" (17 characters for the usual 6 bytes, at most 23).
#pragma once
#include <cstddef>

#include "platform/adapters.h"

namespace ox {

constexpr size_t kMacTextMax = 3 * 8 - 1;

// The text of the first adapter whose address does not begin with 0x00,
// NUL-terminated in out (kMacTextMax + 1 bytes); "" when none qualifies.
// Returns the text length.
size_t FormatFirstMac(const platform::AdapterAddress* list, size_t count, char* out);

// False when the adapter list cannot be read (out untouched); else true and
// the text (possibly empty) in out, NUL-terminated.
bool ReadMacAddress(char* out);

}  // namespace ox

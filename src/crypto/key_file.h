// Reading wanted values out of the key file in one pass.  Internal to the
// key loaders.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/log.h"

namespace ox {

struct KeyWant {
    const char* section;
    const char* name;
    uint8_t* out;  // field of width bytes, the value right-aligned
    size_t width;
    bool exact;    // the text must have exactly 2 * width digits
};

// Fills every wanted field; on the first problem clears them all, writes
// one log line naming it and returns false.
bool LoadKeys(const KeyWant* wants, int count, const LogTarget& log);

}  // namespace ox

// The sign-data keys of one call: the master key and the 99-entry table,
// read from the key file's [sign] section and cleared when they go.
#pragma once
#include <cstdint>

#include "core/wipe.h"
#include "crypto/keys.h"

namespace ox {

constexpr int kSignDefaultEntry = 82;  // encrypts all we make; decrypts unkeyed data

struct SignKeys {
    uint8_t master[8];
    char table[kSignTableEntries][kSignEntryText];  // wrapped keys as their text slots
    SignKeys() = default;
    SignKeys(const SignKeys&) = delete;
    SignKeys& operator=(const SignKeys&) = delete;
    ~SignKeys() { WipeKey(this, sizeof *this); }
};

// One read of the key file; false (keys cleared, one line in the utility
// log naming the value, no key byte) when a value is missing or malformed.
bool LoadSignKeys(SignKeys* keys);

}  // namespace ox

// Throw-away sign keys of the fuzz targets (no key file is read while
// fuzzing): a master key and a table of 99 made-up entries.
#pragma once
#include <cstdint>

#include "core/codec.h"
#include "utility/sign_keys.h"

namespace olvexfuzz {

inline const ox::SignKeys& FuzzKeys() {
    static ox::SignKeys keys;
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 8; ++i) keys.master[i] = uint8_t(0x31 * i + 7);
        for (int e = 0; e < ox::kSignTableEntries; ++e) {
            uint8_t raw[8];
            for (int i = 0; i < 8; ++i) raw[i] = uint8_t(e * 13 + i * 71 + 5);
            ox::HexEncode(raw, 8, keys.table[e]);
        }
        made = true;
    }
    return keys;
}

}  // namespace olvexfuzz

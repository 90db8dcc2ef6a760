/*
 * Checks the number before touching the frame, so a refusal leaves the builder unchanged; an
 * overflow shows only in Finish.
 */
#include "core/key_in.h"

#include <cstring>

#include "core/frame.h"
#include "olvexcomm.h"

namespace ox {

int32_t AppendKeyInNumber(DeviceFrame& f, const char* number) {
    const size_t n = std::strlen(number);
    if (n == 0) return 0;
    if (n > kKeyInNumberMax || n % 256 == 0) return OLVEX_E_KEYIN_TOO_LONG;
    f.Byte(static_cast<uint8_t>(n & 0xFF)).Bytes(number, n);
    return 0;
}

}  // namespace ox

#include "utility/sign_unpack.h"

#include <cstring>

namespace ox {

namespace {

constexpr int32_t kLengthLimit = 1537;
constexpr size_t kImage = 1024;
// Stage one may overshoot the length by one run of at most 128 bytes.
constexpr size_t kStageOneMax = kLengthLimit + 128;

// A nibble as a digit; A to F count as their value plus 7.
int32_t Digit(uint8_t nibble) { return nibble < 10 ? nibble : nibble + 7; }

}  // namespace

int32_t SignDataUnpack(uint8_t out[1024], const uint8_t* packed, size_t available) {
    std::memset(out, 0, kImage);
    if (available < 2) return kUnpackError;
    const int32_t length = Digit(packed[0] >> 4) * 1000 + Digit(packed[0] & 15) * 100 +
                           Digit(packed[1] >> 4) * 10 + Digit(packed[1] & 15);
    if (length >= kLengthLimit) return kUnpackError;

    // Stage one: byte runs (count > 0) and literal runs (count < 0).
    uint8_t mid[kStageOneMax] = {};
    size_t made = 0, in = 2;
    for (int32_t left = length; left > 0;) {
        if (in >= available) return kUnpackError;
        const int8_t count = static_cast<int8_t>(packed[in++]);
        if (count > 0) {
            if (in >= available) return kUnpackError;
            std::memset(mid + made, packed[in++], size_t(count));
            made += size_t(count);
            left -= count;
        } else if (count < 0) {
            const size_t n = size_t(-int32_t(count));
            if (n > available - in) return kUnpackError;
            std::memcpy(mid + made, packed + in, n);
            in += n;
            made += n;
            left -= int32_t(n);
        }
    }

    // Stage two over the first `length` bytes: a zero and its count make a
    // zero run; the count of a zero at the very end is the next stage-one
    // byte, 0 where none was made.
    size_t o = 0;
    for (size_t i = 0; i < size_t(length); ++i) {
        if (mid[i] != 0) {
            if (o >= kImage) return kUnpackError;
            out[o++] = mid[i];
            continue;
        }
        const size_t z = mid[++i];
        if (o + z > kImage) return kUnpackError;
        o += z;  // out is already zero
    }
    return o == kImage ? kUnpackComplete : kUnpackShort;
}

}  // namespace ox

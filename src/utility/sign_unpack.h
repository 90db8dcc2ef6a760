// The packed image of "SUDO" and "NULL" sign data: a decimal length, byte
// runs, then zero runs, unpacking to 1024 bytes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

constexpr int32_t kUnpackComplete = 0;
constexpr int32_t kUnpackError = 1;
constexpr int32_t kUnpackShort = 2;  // fewer than 1024 bytes; the rest of out stays 0

// packed: the 2-byte length field and what follows, of which `available`
// bytes may be read.  out (1024 bytes) is cleared first.  Error when the
// length reads 1537 or more, the runs need more than `available` bytes, or
// the zero runs would pass 1024 bytes.
int32_t SignDataUnpack(uint8_t out[1024], const uint8_t* packed, size_t available);

}  // namespace ox

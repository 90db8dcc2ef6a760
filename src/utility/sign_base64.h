// The strict Base64 reader of sign data.  It differs from the codec's
// DecodingBase64 on purpose: sign data reaches us from pads and hosts with
// line breaks and spaces, but its padding and unused bits must be exact.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

constexpr size_t kSignCipherMax = 4096;  // decoded bytes

// RFC 4648 alphabet.  White space is skipped anywhere; decoding ends at the
// NUL or at the first "=".  -1 for a character outside the alphabet, more
// than kSignCipherMax bytes, a partial group without padding, padding after
// fewer than two characters of a group, one "=" after two characters,
// anything but white space after the padding, or nonzero unused bits in the
// last character.  Else the count of bytes written to out.
int32_t Base64DecodeBuffer(const char* text, uint8_t out[kSignCipherMax]);

}  // namespace ox

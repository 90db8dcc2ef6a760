// Hexadecimal and Base64 text forms of bytes.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

constexpr int32_t kBase64EncodeMax = 3072;  // input bytes
constexpr int32_t kBase64DecodeMax = 4096;  // input characters

// out: 2*n+1 bytes, upper-case digits and a NUL.
void HexEncode(const uint8_t* data, size_t n, char* out);
// Decodes count bytes; false at the first pair that is not hexadecimal,
// leaving the bytes before it written.
bool HexDecode(const char* hex, uint8_t* out, size_t count);
// Never fails: a character that is not a hex digit gives the nibble 0.
uint8_t HexPairToByte(char high, char low);

// The value 0-63 of a Base64 character, -1 outside the alphabet (also "=").
int Base64Digit(char c);

// Returns 4*ceil(n/3) characters written, no NUL.
size_t Base64Encode(const uint8_t* data, size_t n, char* out);
// Bytes written, or -1 for a character outside the alphabet or a length not
// a multiple of 4 (nothing written then).
int32_t Base64Decode(const char* text, size_t n, uint8_t* out);

}  // namespace ox

// Sign data: a signature bitmap as DES-encrypted, Base64-encoded text that
// travels in telegrams, optionally behind a key identifier (the text of a
// key table entry) and the marker "VRAX".
#pragma once
#include <cstddef>
#include <cstdint>

#include "utility/sign_image.h"
#include "utility/sign_keys.h"

namespace ox {

constexpr size_t kSignDataTextLength = 4 + 1368;  // "VRAX" and 1024 bytes in Base64

// The 1024 pixel bytes at offset 62 of the bitmap (the header is not
// looked at; bytes beyond n count as 0), encrypted under the default entry:
// "VRAX" and the Base64 text, kSignDataTextLength characters, no NUL.
void SignDataFromBitmap(const uint8_t* bitmap, size_t n, const SignKeys& keys, char out[kSignDataTextLength]);

// Any layout and payload form of sign data into the whole 1086-byte bitmap.
// False, out undefined, for malformed data: bad Base64, more than 4096
// decoded bytes, no whole DES block, or a packed image that does not
// unpack.
bool SignDataToBitmap(const char* text, const SignKeys& keys, uint8_t out[kSignBitmapBytes]);

}  // namespace ox

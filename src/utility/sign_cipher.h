// DES-ECB of sign data under the working key of one table entry.  The
// working key is the entry's 8 bytes decrypted under the master key; it is
// made for each call and cleared after it.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

// out: ceil(n / 8) * 8 bytes; a final partial block is filled up with
// zero bytes.  Returns the output length.  in and out may be the same.
size_t SignEncrypt(const char* entry, const uint8_t master[8], const uint8_t* in, size_t n, uint8_t* out);
// Whole blocks only: returns n rounded down to a multiple of 8, trailing
// bytes dropped.  in and out may be the same.
size_t SignDecrypt(const char* entry, const uint8_t master[8], const uint8_t* in, size_t n, uint8_t* out);

}  // namespace ox

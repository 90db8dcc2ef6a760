// A 16-byte key from three byte strings, by a fixed per-byte mixing:
//
//   K[i] = a[i] ^ a[31 - i]                      the halves of a folded
//   K[i] = rotl(K[i], 1) ^ b[i]                  then b mixed in
//   K[i] = rotl(K[i], 4) ^ c[i]                  then c mixed in
//
// for i = 0 to 15, rotl an 8-bit left rotation.  Each input byte moves
// only its own key byte, and for fixed a and b (or a and c) the key is a
// one-to-one function of the other input.
#pragma once
#include <cstdint>

namespace ox {

void GenerateKeyBytes(uint8_t out[16], const uint8_t a[32], const uint8_t b[16], const uint8_t c[16]);

}  // namespace ox

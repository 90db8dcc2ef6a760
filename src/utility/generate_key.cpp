/*
 * Mixes three byte strings into a 16-byte key with XOR and rotations.
 */
#include "utility/generate_key.h"

namespace ox {

namespace {

uint8_t RotateLeft(uint8_t v, int n) { return uint8_t((v << n) | (v >> (8 - n))); }

}  // namespace

void GenerateKeyBytes(uint8_t out[16], const uint8_t a[32], const uint8_t b[16], const uint8_t c[16]) {
    for (int i = 0; i < 16; ++i) {
        // For example 0x81 ^ 0x01 is 0x80, rotated 0x01; b 0x02 makes 0x03, rotated 0x30; c 0x05
        // gives 0x35.
        uint8_t k = uint8_t(a[i] ^ a[31 - i]);
        k = uint8_t(RotateLeft(k, 1) ^ b[i]);
        out[i] = uint8_t(RotateLeft(k, 4) ^ c[i]);
    }
}

}  // namespace ox

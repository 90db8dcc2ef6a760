// The AES host's envelope.  Request on the wire: "Ea", "%04d" of the
// telegram length, a six-digit seed drawn for each message, then the
// telegram in AES-256-CBC (zero IV, zero fill to a multiple of 16) under the
// key derived from the seed.  The answer has a header of the same form
// (L = the plain answer's length, the host's own seed) and L bytes raised
// to a multiple of 16.
#pragma once
#include <cstdint>

#include "core/tcp.h"

namespace ox {

constexpr int32_t kAesSeedDigits = 6;
constexpr int32_t kAesKeySize = 32;

// key[i] = h[i] XOR h[63 - i] over the SHA-512 digest h of the six seed
// characters.
void DeriveAesKey(const char seed[kAesSeedDigits], uint8_t key[kAesKeySize]);

// Builds the envelope, exchanges it with SendRecvAES and opens the answer:
// its first L plaintext bytes into ans, the result L.  -2 the seed or the
// encryption failed (also an empty telegram); -4/-5 from the exchange; -5
// L is 0 or over cap; -6 the plaintext holds a zero byte (a zero fill of a
// length that is not a multiple of 16: the host's answer is not trusted).
// The answer as it came (got bytes: the 12-byte header and the body)
// opened into ans under the key of the answer's own seed: L, or -5 (L not
// a number, 0, over cap or past the body), -6 (the body does not decrypt
// or its plaintext holds a zero byte); ans untouched on every failure.
int32_t OpenAesAnswer(const uint8_t* wire, int32_t got, uint8_t* ans, int32_t cap);

int32_t AesExchange(Socket s, const uint8_t* telegram, int32_t length, uint8_t* ans, int32_t cap);

}  // namespace ox

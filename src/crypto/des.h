// Single DES (FIPS 46-3) in electronic codebook use.  Key parity bits are
// ignored.  Callers build any chaining themselves.  Nothing here fails,
// allocates or keeps state; every operation is re-entrant.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

constexpr int32_t kDesEncrypt = 1;  // any other mode value decrypts

// The 16 round keys in the order of application (reversed for decryption).
struct DesKey {
    uint32_t k[32];
};

void DesSetKey(const uint8_t key[8], int32_t mode, DesKey* out);
// ECB over count whole 8-byte blocks; in and out may be the same buffer.
void DesCryptBlocks(const DesKey* key, const uint8_t* in, uint8_t* out, size_t count);

// One block: mode 1 encrypts, every other value decrypts.  The input is
// left unchanged (out may be in).
void DesCryptBlock(int32_t mode, const uint8_t in[8], const uint8_t key[8], uint8_t out[8]);

}  // namespace ox

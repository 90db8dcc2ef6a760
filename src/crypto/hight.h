// HIGHT: 64-bit block, 128-bit key, 32 rounds.  Byte order of the reference
// code: key byte 0 is MK0 and block byte 0 is P0, so the standard's printed
// vectors apply with every byte string reversed.  Nothing here fails,
// allocates or keeps state; every operation is re-entrant.
#pragma once
#include <cstdint>

namespace ox {

constexpr int32_t kHightMaxInput = 64;

struct HightKey {
    uint8_t whitening[8];
    uint8_t sub[128];
};

void HightSetKey(const uint8_t key[16], HightKey* out);
// One block each way; in and out may be the same block.
void HightEncryptBlock(const HightKey* key, const uint8_t in[8], uint8_t out[8]);
void HightDecryptBlock(const HightKey* key, const uint8_t in[8], uint8_t out[8]);

// CBC decryption with a zero IV of length (0 to 64) bytes; a trailing
// partial block is copied through undecrypted.  Padding: if the last byte n
// is 1 to 9 (block size plus one) and not above length, the byte at
// length - n becomes 0 and n bytes are dropped; the pad bytes are not
// compared.  Returns the length written to out.  A length outside 0..64
// writes nothing and returns 0.
int32_t HightCbcDecrypt(uint8_t* out, const uint8_t* in, int32_t length, const uint8_t key[16]);

}  // namespace ox

// AES-256 (FIPS 197, 14 rounds) in CBC mode, portable table-driven code.
// Nothing here fails, allocates or keeps state; every operation is
// re-entrant.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

constexpr int32_t kAesMaxInput = 4096;

// Expanded round keys for one direction.
struct Aes256Key {
    uint32_t rk[60];
};

void Aes256SetEncryptKey(const uint8_t key[32], Aes256Key* out);
void Aes256SetDecryptKey(const uint8_t key[32], Aes256Key* out);
void AesEncryptBlock(const Aes256Key* key, const uint8_t in[16], uint8_t out[16]);
void AesDecryptBlock(const Aes256Key* key, const uint8_t in[16], uint8_t out[16]);
// CBC over count whole blocks; iv is updated to the last ciphertext block so
// that a long message can be fed in pieces.  in and out may be the same.
void AesCbcEncryptBlocks(const Aes256Key* key, uint8_t iv[16], const uint8_t* in, uint8_t* out,
                         size_t count);
void AesCbcDecryptBlocks(const Aes256Key* key, uint8_t iv[16], const uint8_t* in, uint8_t* out,
                         size_t count);

// CBC with a zero IV over length bytes (0 to 4096).  A length that is not a
// multiple of 16 is extended with zero bytes to the next multiple (on
// decryption the zero-extended tail is decrypted as a block); no padding is
// added or removed.  Writes and returns the rounded-up length.  A length
// outside 0..4096 writes nothing and returns 0.  in and out may overlap.
int32_t Aes256CbcEncrypt(const uint8_t key[32], const uint8_t* in, int32_t length, uint8_t* out);
int32_t Aes256CbcDecrypt(const uint8_t key[32], const uint8_t* in, int32_t length, uint8_t* out);

}  // namespace ox

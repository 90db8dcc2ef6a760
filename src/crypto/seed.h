// SEED (RFC 4269): 128-bit key, 16-byte block, 16 rounds.
//
// Three layers: the block primitive with its key schedule; the streaming
// SeedContext (ECB, CBC, OFB, CFB; padding none or PKCS #7); and the
// whole-buffer and one-shot operations the rest of the library calls.
// Nothing here allocates, logs or keeps state between calls; every
// operation is re-entrant.
#pragma once
#include <cstdint>

namespace ox {

constexpr uint32_t SEED_MODE_ECB = 1;
constexpr uint32_t SEED_MODE_CBC = 2;
constexpr uint32_t SEED_MODE_OFB = 3;
constexpr uint32_t SEED_MODE_CFB = 4;
constexpr uint32_t SEED_PAD_NONE = 1;
constexpr uint32_t SEED_PAD_PKCS = 2;

// Unknown mode or padding; input and output of an update are one buffer.
constexpr int32_t SEED_ERR_FATAL = 0x1001;
constexpr int32_t SEED_ERR_KEY_LENGTH = 0x1002;     // key length other than 16
constexpr int32_t SEED_ERR_PADDING = 0x1003;        // bad PKCS #7 padding
constexpr int32_t SEED_ERR_DATA_LENGTH = 0x1004;    // padding none, length not a multiple of 16
constexpr int32_t SEED_ERR_CIPHER_LENGTH = 0x1005;  // ECB/CBC ciphertext not a multiple of 16

constexpr uint32_t kSeedBlock = 16;

// One message's streaming state.  Clear it with WipeKey when done.
struct SeedContext {
    uint32_t mode;
    uint32_t padding;
    uint8_t iv[16];
    uint8_t chain[16];     // running CBC/OFB/CFB register
    uint8_t buffer[16];    // partial block
    uint32_t buffered;     // 0 to 16 bytes held in buffer
    uint32_t roundKeys[32];
};

// ---- Block primitive ----------------------------------------------------
void SeedKeySchedule(const uint8_t key[16], uint32_t roundKeys[32]);
// in and out may be the same block.
void SeedEncryptBlock(const uint32_t roundKeys[32], const uint8_t in[16], uint8_t out[16]);
void SeedDecryptBlock(const uint32_t roundKeys[32], const uint8_t in[16], uint8_t out[16]);

// ---- Streaming context --------------------------------------------------
// Stores mode, padding and IV (nullptr: all zero).  Values are not checked
// here; an unknown mode or padding fails the later steps with FATAL.
void SeedSetMode(uint32_t mode, uint32_t padding, const uint8_t* iv, SeedContext* ctx);
// 0, or SEED_ERR_KEY_LENGTH for any length but 16.
int32_t SeedSetKey(const uint8_t* key, uint32_t keyLength, SeedContext* ctx);
// Empty the partial block; load the IV into the chaining register (not ECB).
int32_t SeedEncryptInit(SeedContext* ctx);
int32_t SeedDecryptInit(SeedContext* ctx);
// Processes whole blocks into out and keeps the rest buffered; *written is
// the count of bytes produced.  Encryption produces every complete block;
// decryption always holds back the last 1 to 16 bytes for the final step.
// out must not be in (SEED_ERR_FATAL) and must hold inLength + 16 bytes.
int32_t SeedEncryptUpdate(SeedContext* ctx, const uint8_t* in, uint32_t inLength, uint8_t* out,
                          uint32_t* written);
int32_t SeedDecryptUpdate(SeedContext* ctx, const uint8_t* in, uint32_t inLength, uint8_t* out,
                          uint32_t* written);
// ECB/CBC: pads (PKCS: always 1 to 16 bytes) and writes the last block, or
// with padding none fails DATA_LENGTH on a partial block.  OFB/CFB: the
// buffered bytes XOR the next key stream, no padding.
int32_t SeedEncryptFinal(SeedContext* ctx, uint8_t* out, uint32_t* written);
// ECB/CBC: decrypts the held-back block and strips PKCS padding (PADDING on
// a bad one); a partial block fails CIPHER_LENGTH.  OFB/CFB as encryption.
int32_t SeedDecryptFinal(SeedContext* ctx, uint8_t* out, uint32_t* written);

// ---- Whole-buffer operations --------------------------------------------
// CBC with PKCS #7 padding and a zero IV (SeedEcbDecrypt: ECB, padding
// none).  The input runs through the context in slices of 1024 bytes; an
// empty input still gets its final step (one block of 16 bytes of 16).
// *outLength is set to 0 first and accumulates.  Results: 0; -1 key setup;
// -2 init; -3 an update; -4 the final step (padding or length of the last
// block).  On failure *outLength holds what was appended so far and the
// output must be ignored.  Capacity: encryption writes length rounded down
// to a multiple of 16, plus 16; decryption at most length.  Context, round
// keys and work buffers are cleared on every path.
int32_t SeedCbcEncrypt(const uint8_t key[16], const uint8_t* in, int32_t length, uint8_t* out,
                       int32_t* outLength);
int32_t SeedCbcDecrypt(const uint8_t key[16], const uint8_t* in, int32_t length, uint8_t* out,
                       int32_t* outLength);
int32_t SeedEcbDecrypt(const uint8_t key[16], const uint8_t* in, int32_t length, uint8_t* out,
                       int32_t* outLength);

// ---- One-shot CBC with a caller's IV ------------------------------------
// Appends PKCS #7 padding (a whole block when length is a multiple of 16)
// and encrypts; returns length - length % 16 + 16.  out may be in.
int32_t SeedCbcEncryptIv(const uint8_t key[16], const uint8_t iv[16], const uint8_t* in,
                         int32_t length, uint8_t* out);
// Returns the plaintext length, 0 on failure (length not a multiple of 16,
// or a last plaintext byte of 0 or above 16).  Only the last byte is read as
// the pad count; the other pad bytes are not compared.  Writes only the
// length - n plaintext bytes, so a failure or an empty message leaves out
// untouched.  out may be in.
int32_t SeedCbcDecryptIv(const uint8_t key[16], const uint8_t iv[16], const uint8_t* in,
                         int32_t length, uint8_t* out);
// The two above with a zero IV, the length stored in *outLength.  Encrypt
// returns 1; decrypt returns 1, or 0 on failure (*outLength then 0).
int32_t OX_SEED_Encrypt_CBC(const uint8_t key[16], const uint8_t* in, int32_t length, uint8_t* out,
                            int32_t* outLength);
int32_t OX_SEED_Decrypt_CBC(const uint8_t key[16], const uint8_t* in, int32_t length, uint8_t* out,
                            int32_t* outLength);

}  // namespace ox

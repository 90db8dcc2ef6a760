// The reader's key material on the POS side: the masked session key handed
// to the reader, and the decryption of what the reader encrypted with it
// or with a key of its own wrapped for the library's reader key pair.
// Nothing is kept between calls; every buffer that held a key or clear
// card data is cleared on every path.
#pragma once
#include <cstdint>

namespace ox::reader {

constexpr int32_t kSeedKeyText = 32;       // hexadecimal characters
constexpr int32_t kReaderDataText = 64;    // hexadecimal characters
constexpr int32_t kReaderPlainLength = 32;
constexpr int32_t kPwdTextMax = 512;       // characters of either text
constexpr int32_t kPwdClearMax = 64;       // bytes HIGHT takes and gives

// Results besides those of the exports' table.
constexpr int32_t kSeedKeyShort = -1;
constexpr int32_t kReaderDataShort = -2;
constexpr int32_t kNoSpace = -3;
constexpr int32_t kMaskKeyMissing = -4;
constexpr int32_t kPwdEmpty = -200;
constexpr int32_t kPwdKeyBlock = -201;
constexpr int32_t kPwdData = -202;

// 32 upper-case hex characters (no NUL): 0, or the key file's or the random
// source's failure (nothing written).
int32_t MakeSeedKey(char out[kSeedKeyText]);
// 32 bytes to out (no NUL), or a negative result.
int32_t DecryptReaderData(const char* data, const char* seedKey, uint8_t out[kReaderPlainLength]);
// At most 64 bytes to out (no NUL): their count, or a negative result.
int32_t DecryptPwdBlock(const char* data, const char* keyBlock, uint8_t out[kPwdClearMax]);

}  // namespace ox::reader

/*
 * Makes and uses the keys shared with the reader. MakeSeedKey gives out a random key XORed with
 * the mask from KeyReaderMask, and DecryptReaderData takes the same mask off again before the SEED
 * decryption, so the mask must not change between the two calls. DecryptPwdBlock takes a separate
 * path: the RSA private key unwraps a HIGHT key from the key block, and that key decrypts the
 * data. The functions share no state of their own beyond the log target and the stored keys they
 * ask for.
 */
#include "reader/reader_keys.h"

#include <cstring>

#include "core/codec.h"
#include "core/log.h"
#include "core/wipe.h"
#include "crypto/hight.h"
#include "crypto/keys.h"
#include "crypto/random.h"
#include "crypto/rsa.h"
#include "crypto/seed.h"
#include "olvexcomm.h"

namespace ox::reader {

namespace {
constexpr int32_t kSessionKey = 16;
constexpr int32_t kRsaBits = 1024;
constexpr int32_t kRsaBlock = kRsaBits / 8;
constexpr int32_t kHightKey = 16;

// The first n characters of text, NUL among them: false.
bool HasChars(const char* text, size_t n) { return std::memchr(text, '\0', n) == nullptr; }

// Pairs of digits into out (pre-zeroed): a pair that is not hexadecimal
// ends the decoding and leaves the rest zero, as the reader's texts have
// always been read.
void DecodeTolerant(const char* hex, size_t bytes, uint8_t* out) { HexDecode(hex, out, bytes); }
}  // namespace

int32_t MakeSeedKey(char out[kSeedKeyText]) {
    uint8_t mask[kSessionKey];
    uint8_t key[kSessionKey];
    char text[2 * kSessionKey + 1];
    int32_t r = 0;
    if (!KeyReaderMask(mask, gReaderLog)) {
        r = kMaskKeyMissing;
    } else if (!RandomBytes(key, sizeof key)) {
        r = OLVEX_E_GEN_FAILURE;
    } else {
        // XOR is its own inverse: a key byte 0x3C under mask byte 0xA5 leaves as 0x99, and
        // DecryptReaderData gets 0x3C back from 0x99 ^ 0xA5.
        for (int i = 0; i < kSessionKey; ++i) key[i] ^= mask[i];
        HexEncode(key, sizeof key, text);
        std::memcpy(out, text, kSeedKeyText);
    }
    WipeKey(mask, sizeof mask);
    WipeKey(key, sizeof key);
    WipeKey(text, sizeof text);
    return r;
}

int32_t DecryptReaderData(const char* data, const char* seedKey, uint8_t out[kReaderPlainLength]) {
    // The seed key is checked before the data, so when both are short the result is kSeedKeyShort.
    // Longer texts pass, and only their leading characters are read.
    if (!HasChars(seedKey, kSeedKeyText)) return kSeedKeyShort;
    uint8_t key[kSessionKey] = {};
    DecodeTolerant(seedKey, kSessionKey, key);
    if (!HasChars(data, kReaderDataText)) {
        WipeKey(key, sizeof key);
        return kReaderDataShort;
    }
    uint8_t cipher[kReaderPlainLength] = {};
    DecodeTolerant(data, sizeof cipher, cipher);
    uint8_t mask[kSessionKey];
    uint8_t plain[kReaderPlainLength] = {};
    int32_t r = kReaderPlainLength;
    if (!KeyReaderMask(mask, gReaderLog)) {
        r = kMaskKeyMissing;
    } else {
        for (int i = 0; i < kSessionKey; ++i) key[i] ^= mask[i];
        int32_t n = 0;
        SeedEcbDecrypt(key, cipher, sizeof cipher, plain, &n);
        // out is filled before the search for the space, so kNoSpace leaves the 32 decrypted bytes
        // in it, while the earlier failures do not touch it.
        std::memcpy(out, plain, kReaderPlainLength);
        // The value ends at its first space (a NUL ends the search).
        int32_t space = -1;
        for (int32_t i = 0; i < kReaderPlainLength && out[i] != 0; ++i) {
            if (out[i] == ' ') {
                space = i;
                break;
            }
        }
        // A space at index 0 counts as no value. With "1234 " in front, space is 4, bytes 4 to 31
        // become zero and the result is still 32.
        if (space <= 0)
            r = kNoSpace;
        else
            std::memset(out + space, 0, static_cast<size_t>(kReaderPlainLength - space));
    }
    WipeKey(key, sizeof key);
    WipeKey(mask, sizeof mask);
    Wipe3(cipher, sizeof cipher);
    Wipe3(plain, sizeof plain);
    return r;
}

int32_t DecryptPwdBlock(const char* data, const char* keyBlock, uint8_t out[kPwdClearMax]) {
    const size_t dataChars = std::strlen(data);
    const size_t keyChars = std::strlen(keyBlock);
    if (dataChars == 0 || keyChars == 0) return kPwdEmpty;
    // Refused before any decoding: a key block shorter than its leading
    // byte and one RSA block, texts longer than the 512 characters the
    // buffers hold, ciphertext longer than HIGHT takes.
    const int32_t keyBytes = static_cast<int32_t>(keyChars / 2);
    // The least key block is 1 + 128 = 129 bytes, that is 258 characters. An odd last character is
    // dropped by the division.
    if (keyChars > kPwdTextMax || keyBytes < 1 + kRsaBlock) return kPwdKeyBlock;
    // The first decoded byte is not ciphertext: 34 characters give 17 bytes, of which 16 are
    // decrypted. One to three characters leave nothing to decrypt and end as kPwdData below.
    const int32_t cipherBytes = static_cast<int32_t>(dataChars / 2) - 1;
    if (dataChars > kPwdTextMax || cipherBytes > kHightMaxInput) return kPwdData;

    uint8_t block[kPwdTextMax / 2] = {};
    uint8_t plain[kPwdTextMax / 2] = {};
    uint8_t hightKey[kHightKey] = {};
    uint8_t cipher[kPwdTextMax / 2] = {};
    uint8_t clear[kHightMaxInput] = {};
    RsaPrivateKey rsa;
    int32_t r = 0;
    int32_t plainLength = 0;
    DecodeTolerant(keyBlock, static_cast<size_t>(keyBytes), block);
    if (!KeyReaderPrivate(&rsa, gReaderLog) ||
        RsaDecryptData(&rsa, plain, &plainLength, block + 1, keyBytes - 1, kRsaBits) != 0) {
        r = kPwdKeyBlock;
    } else {
        // Takes at most 16 bytes of the unwrapped text. A shorter one leaves the rest of the key
        // zero, as hightKey starts zeroed.
        std::memcpy(hightKey, plain, plainLength < kHightKey ? static_cast<size_t>(plainLength) : kHightKey);
        int32_t n = 0;
        if (cipherBytes > 0) {
            DecodeTolerant(data, static_cast<size_t>(cipherBytes) + 1, cipher);
            n = HightCbcDecrypt(clear, cipher + 1, cipherBytes, hightKey);
        }
        // n is still 0 when there was no ciphertext, so that case and a failed decryption share
        // one result, and out is written only on success.
        if (n < 1) {
            r = kPwdData;
        } else {
            std::memcpy(out, clear, static_cast<size_t>(n));
            r = n;
        }
    }
    WipeKey(&rsa, sizeof rsa);
    WipeKey(hightKey, sizeof hightKey);
    WipeKey(plain, sizeof plain);
    WipeKey(block, sizeof block);
    Wipe3(cipher, sizeof cipher);
    Wipe3(clear, sizeof clear);
    return r;
}

}  // namespace ox::reader

/*
 * Sends a telegram as an encrypted envelope and unpacks the reply. AesExchange draws a seed, has
 * DeriveAesKey turn it into the key, and writes the seed unencrypted into the header so that the
 * receiver can derive the same key. The reply goes through OpenAesAnswer, which derives a second
 * key from the reply's own seed. Nothing survives a call: keys and buffers sit in local structs
 * whose destructors wipe them.
 */
#include "approval/aes_envelope.h"

#include <cstring>

#include "approval/exchange.h"
#include "approval/telegram_view.h"
#include "core/random_digits.h"
#include "core/wipe.h"
#include "crypto/aes.h"
#include "crypto/sha.h"
#include "olvexcomm.h"

namespace ox {

namespace {
// Holds the zero-filled ciphertext too, as long as kTelegramMax is a multiple of 16.
constexpr int32_t kWireMax = kAesHeaderSize + kTelegramMax;

// Everything the exchange holds, cleared on every way out.
struct Work {
    char seed[kAesSeedDigits];
    uint8_t key[kAesKeySize];
    uint8_t wire[kWireMax];
    uint8_t answer[kTelegramMax];
    ~Work() {
        WipeKey(seed, sizeof seed);
        WipeKey(key, sizeof key);
        Wipe3(wire, sizeof wire);
        Wipe3(answer, sizeof answer);
    }
};
}  // namespace

void DeriveAesKey(const char seed[kAesSeedDigits], uint8_t key[kAesKeySize]) {
    uint8_t h[64];
    Sha512Digest(seed, kAesSeedDigits, h);
    // Folds the digest from both ends: key[0] = h[0] ^ h[63], key[31] = h[31] ^ h[32].
    for (int i = 0; i < kAesKeySize; ++i) key[i] = static_cast<uint8_t>(h[i] ^ h[63 - i]);
    WipeKey(h, sizeof h);
}

int32_t AesExchange(Socket s, const uint8_t* telegram, int32_t length, uint8_t* ans, int32_t cap) {
    if (length <= 0 || length > kTelegramMax) return OLVEX_APPR_ENCRYPT_FAILED;
    Work w;
    if (!RandomDigits(kAesSeedDigits, w.seed)) return OLVEX_APPR_ENCRYPT_FAILED;
    DeriveAesKey(w.seed, w.key);
    w.wire[0] = 'E';
    w.wire[1] = 'a';
    // The length before the zero fill: 20 bytes give "0020" although 32 bytes of ciphertext
    // follow.
    PutDigits(w.wire + 2, 4, length);
    std::memcpy(w.wire + 6, w.seed, kAesSeedDigits);
    int32_t c = Aes256CbcEncrypt(w.key, telegram, length, w.wire + kAesHeaderSize);
    if (c <= 0) return OLVEX_APPR_ENCRYPT_FAILED;

    int32_t got = SendRecvAES(s, w.wire, kAesHeaderSize + c, w.answer, kTelegramMax);
    if (got <= 0) return got;
    return OpenAesAnswer(w.answer, got, ans, cap);
}

int32_t OpenAesAnswer(const uint8_t* wire, int32_t got, uint8_t* ans, int32_t cap) {
    int32_t plain = 0;
    // The size test comes first because the digits are read from the header.
    if (got < kAesHeaderSize || !ParseDigits(wire + 2, 4, &plain) || plain == 0 || plain > cap ||
        plain > got - kAesHeaderSize)
        return OLVEX_APPR_RECV_FAILED;
    const int32_t body = got - kAesHeaderSize;
    struct Open {
        uint8_t key[kAesKeySize];
        uint8_t clear[kTelegramMax];
        ~Open() {
            WipeKey(key, sizeof key);
            WipeKey(clear, sizeof clear);
        }
    } o;
    // The body must fit o.clear before anything is decrypted into it.
    if (body > kTelegramMax) return OLVEX_APPR_DECRYPT_FAILED;
    DeriveAesKey(reinterpret_cast<const char*>(wire + 6), o.key);
    int32_t m = Aes256CbcDecrypt(o.key, wire + kAesHeaderSize, body, o.clear);
    // The scan covers the whole body, so zeros behind the first L bytes count as well.
    if (m <= 0 || std::memchr(o.clear, 0, static_cast<size_t>(body)) != nullptr)
        return OLVEX_APPR_DECRYPT_FAILED;
    std::memcpy(ans, o.clear, static_cast<size_t>(plain));
    return plain;
}

}  // namespace ox

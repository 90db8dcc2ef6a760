/*
 * Runs one encrypted request and its answer: it draws a random session key, wraps it with RSA,
 * encrypts the telegram under it, sends both parts and opens the answer with the same key. The
 * steps are common to both hosts; an EnvelopeFormat supplies the digit width, the marker choice,
 * the exchange function and the opener. The key lives for one call, inside a Work object whose
 * destructor wipes the buffers whichever return is taken.
 */
#include "approval/encrypted_exchange.h"

#include <cstring>

#include "approval/exchange.h"
#include "approval/telegram_view.h"
#include "core/log.h"
#include "core/wipe.h"
#include "crypto/keys.h"
#include "crypto/random.h"
#include "crypto/rsa.h"
#include "crypto/seed.h"
#include "olvexcomm.h"

namespace ox {

namespace {
constexpr int32_t kHostKeyBits = 1024;
// PKCS#7 adds between 1 and 16 bytes, so 16 spare bytes are enough for the longest telegram.
constexpr int32_t kEnvelopeMax = kTelegramMax + 1 + 16;  // "2" + telegram, padded
// Sized for six-digit counts, so the four-digit format fits as well.
constexpr int32_t kWireMax = 6 + 1 + kRsaMaxLen + 6 + kEnvelopeMax;
constexpr uint8_t kMarker = '2';

// Everything the exchange holds, cleared on every way out.
struct Work {
    uint8_t key[kSessionKeySize];
    uint8_t rsa[kRsaMaxLen];
    uint8_t plain[kTelegramMax + 1];
    uint8_t envelope[kEnvelopeMax];
    uint8_t wire[kWireMax];
    uint8_t answer[kTelegramMax];
    ~Work() {
        WipeKey(key, sizeof key);
        Wipe3(rsa, sizeof rsa);
        Wipe3(plain, sizeof plain);
        Wipe3(envelope, sizeof envelope);
        Wipe3(wire, sizeof wire);
        Wipe3(answer, sizeof answer);
    }
};
}  // namespace

int32_t EnvelopeExchange(const EnvelopeFormat& f, Socket s, const uint8_t* telegram, int32_t length,
                         uint8_t* ans, int32_t cap) {
    if (length < 0 || length > kTelegramMax) return OLVEX_APPR_ENCRYPT_FAILED;
    Work w;
    RsaPublicKey host;
    if (!KeyHostPublic(&host, *f.keyLog)) return OLVEX_APPR_ENCRYPT_FAILED;
    if (!RandomBytes(w.key, sizeof w.key)) return OLVEX_APPR_ENCRYPT_FAILED;
    int32_t k = 0;
    // k, like c further down, becomes a copy size, so a value outside its buffer is treated as a
    // failed encryption.
    if (RsaEncryptData(&host, w.rsa, &k, w.key, kSessionKeySize, kHostKeyBits) != 0 || k <= 0 ||
        k > kRsaMaxLen)
        return OLVEX_APPR_ENCRYPT_FAILED;
    int32_t p = 0;
    // This marker is encrypted together with the telegram; the one placed before the RSA block
    // travels in clear in both formats.
    if (f.markerInEnvelope) w.plain[p++] = kMarker;
    std::memcpy(w.plain + p, telegram, static_cast<size_t>(length));
    int32_t c = 0;
    if (SeedCbcEncrypt(w.key, w.plain, length + p, w.envelope, &c) != 0 || c <= 0 || c > kEnvelopeMax)
        return OLVEX_APPR_ENCRYPT_FAILED;

    int32_t n = 0;
    // The count includes the marker byte: a 1024-bit key gives a 128-byte block, so the digits
    // stand for 129.
    PutDigits(w.wire, f.digits, 1 + k);
    n += f.digits;
    w.wire[n++] = kMarker;
    std::memcpy(w.wire + n, w.rsa, static_cast<size_t>(k));
    n += k;
    PutDigits(w.wire + n, f.digits, c);
    n += f.digits;
    std::memcpy(w.wire + n, w.envelope, static_cast<size_t>(c));
    n += c;

    int32_t got = f.exchange(s, w.wire, n, w.answer, kTelegramMax);
    if (got <= 0) return got;
    return f.open(w.key, w.answer, got, ans, cap);
}

namespace {
// The received size must match the count exactly: with six digits and a count of 32, got must be
// 38. The text is decrypted into a local buffer, so ans is written only after the size has passed
// the test against cap.
int32_t OpenCounted(int32_t digits, const uint8_t* key, const uint8_t* wire, int32_t got, uint8_t* ans,
                    int32_t cap) {
    int32_t count = 0;
    if (got < digits || !ParseDigits(wire, digits, &count) || count == 0 || got != count + digits)
        return OLVEX_APPR_RECV_FAILED;
    struct Clear {
        uint8_t bytes[kTelegramMax];
        ~Clear() { Wipe3(bytes, sizeof bytes); }
    } clear;
    int32_t m = 0;
    // The count is tested first, because decryption must not be started on more bytes than clear
    // can hold.
    if (count > kTelegramMax || SeedCbcDecrypt(key, wire + digits, count, clear.bytes, &m) != 0 || m > cap)
        return OLVEX_APPR_DECRYPT_FAILED;
    if (m <= 0) return OLVEX_APPR_RECV_FAILED;  // an empty answer is no answer
    std::memcpy(ans, clear.bytes, static_cast<size_t>(m));
    return m;
}
}  // namespace

int32_t OpenHostAnswer(const uint8_t* key, const uint8_t* wire, int32_t got, uint8_t* ans, int32_t cap) {
    return OpenCounted(6, key, wire, got, ans, cap);
}

int32_t OpenPgAnswer(const uint8_t* key, const uint8_t* wire, int32_t got, uint8_t* ans, int32_t cap) {
    constexpr int32_t kPrefix = 4;
    if (cap <= kPrefix) return OLVEX_APPR_RECV_FAILED;
    // Opens the text four bytes into ans and lowers cap by the same four, leaving room for the
    // count, which is written only on success.
    int32_t m = OpenCounted(kPrefix, key, wire, got, ans + kPrefix, cap - kPrefix);
    if (m <= 0) return m;
    PutDigits(ans, kPrefix, m);  // the POS sees the answer with its length in front
    return kPrefix + m;
}

int32_t EncryptedExchange(Socket s, const uint8_t* telegram, int32_t length, uint8_t* ans,
                          int32_t cap) {
    const EnvelopeFormat f{6, true, SendRecvEncrypt, OpenHostAnswer, &gApprovalLog};
    return EnvelopeExchange(f, s, telegram, length, ans, cap);
}

int32_t EncryptedExchangePG(Socket s, const uint8_t* telegram, int32_t length, uint8_t* ans,
                            int32_t cap) {
    // Tested before anything is sent; the same test in the opener comes only after the host has
    // answered.
    if (cap <= 4) return OLVEX_APPR_RECV_FAILED;
    const EnvelopeFormat f{4, false, SendRecvEncryptPG, OpenPgAnswer, &gApprovalPgLog};
    return EnvelopeExchange(f, s, telegram, length, ans, cap);
}

}  // namespace ox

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
constexpr int32_t kEnvelopeMax = kTelegramMax + 1 + 16;  // "2" + telegram, padded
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
    uint8_t clear[kTelegramMax];
    ~Work() {
        WipeKey(key, sizeof key);
        Wipe3(rsa, sizeof rsa);
        Wipe3(plain, sizeof plain);
        Wipe3(envelope, sizeof envelope);
        Wipe3(wire, sizeof wire);
        Wipe3(answer, sizeof answer);
        Wipe3(clear, sizeof clear);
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
    if (RsaEncryptData(&host, w.rsa, &k, w.key, kSessionKeySize, kHostKeyBits) != 0 || k <= 0 ||
        k > kRsaMaxLen)
        return OLVEX_APPR_ENCRYPT_FAILED;
    int32_t p = 0;
    if (f.markerInEnvelope) w.plain[p++] = kMarker;
    std::memcpy(w.plain + p, telegram, static_cast<size_t>(length));
    int32_t c = 0;
    if (SeedCbcEncrypt(w.key, w.plain, length + p, w.envelope, &c) != 0 || c <= 0 || c > kEnvelopeMax)
        return OLVEX_APPR_ENCRYPT_FAILED;

    int32_t n = 0;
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
    int32_t count = 0;
    if (!ParseDigits(w.answer, f.digits, &count) || count == 0 || got != count + f.digits)
        return OLVEX_APPR_RECV_FAILED;
    int32_t m = 0;
    if (SeedCbcDecrypt(w.key, w.answer + f.digits, count, w.clear, &m) != 0 || m > cap)
        return OLVEX_APPR_DECRYPT_FAILED;
    if (m <= 0) return OLVEX_APPR_RECV_FAILED;  // an empty answer is no answer
    std::memcpy(ans, w.clear, static_cast<size_t>(m));
    return m;
}

int32_t EncryptedExchange(Socket s, const uint8_t* telegram, int32_t length, uint8_t* ans,
                          int32_t cap) {
    const EnvelopeFormat f{6, true, SendRecvEncrypt, &gApprovalLog};
    return EnvelopeExchange(f, s, telegram, length, ans, cap);
}

int32_t EncryptedExchangePG(Socket s, const uint8_t* telegram, int32_t length, uint8_t* ans,
                            int32_t cap) {
    constexpr int32_t kPrefix = 4;
    if (cap <= kPrefix) return OLVEX_APPR_RECV_FAILED;
    const EnvelopeFormat f{kPrefix, false, SendRecvEncryptPG, &gApprovalPgLog};
    int32_t m = EnvelopeExchange(f, s, telegram, length, ans + kPrefix, cap - kPrefix);
    if (m <= 0) return m;
    PutDigits(ans, kPrefix, m);  // the POS sees the answer with its length in front
    return kPrefix + m;
}

}  // namespace ox

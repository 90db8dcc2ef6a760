/*
 * Builds, sends and opens one encrypted exchange with a host. SecureSessionRequest draws a
 * one-time secret, derives the SEED key from it and wraps the secret with RSA in a first block,
 * then puts the encrypted telegram in a second block behind it. Both leave as one message through
 * SecureSocketExchange, and OpenSessionAnswer checks and decrypts the reply under the same derived
 * key. The order matters: the header is hashed while its length field is still zero, and the
 * secret's parts are wiped once wrapped, leaving only the derived key for the rest of the call.
 */
#include "crypto/secure_session.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/log.h"
#include "core/random_digits.h"
#include "core/wipe.h"
#include "crypto/crypto_time.h"
#include "crypto/keys.h"
#include "crypto/random.h"
#include "crypto/rsa.h"
#include "crypto/seed.h"
#include "crypto/session_say.h"
#include "crypto/sha.h"

namespace ox {

namespace {
constexpr int32_t kSessionBits = 2048;
constexpr int32_t kSecretSize = kSessionTimeText + kSessionDigits + 32;  // T, SK, H
// One less pair than the clock text: headers carry the 14 digits without AM or PM.
constexpr int32_t kClockDigits = 14;
// The 38-byte header less its six length digits, because the length field counts only what follows
// it.
constexpr int32_t kAnswerHeader = 32;
constexpr int32_t kMessageMax = kSessionKeyBlock + kSessionHeader + kSessionCipherMax;

// Everything the call holds, cleared on every way out.
struct Work {
    // The extra byte holds the terminator. SessionTimeText copies at most size - 1 characters, so
    // a 16-byte array would lose the final M.
    char t[kSessionTimeText + 1];
    char t2[kSessionTimeText + 1];
    char sk[kSessionDigits];
    uint8_t h[32];
    uint8_t dk[16];
    uint8_t secret[kSecretSize];
    uint8_t message[kMessageMax];
    uint8_t reply[kSessionAnswerMax];
    ~Work() {
        WipeKey(t, sizeof t);
        WipeKey(t2, sizeof t2);
        WipeKey(sk, sizeof sk);
        WipeKey(h, sizeof h);
        WipeKey(dk, sizeof dk);
        WipeKey(secret, sizeof secret);
        Wipe3(message, sizeof message);
        Wipe3(reply, sizeof reply);
    }
};

void PutLength(uint8_t* p, int32_t len) {
    // Formatted aside because snprintf also writes a terminator, which in place would land on the
    // byte after the six digits.
    char head[12];
    std::snprintf(head, sizeof head, "%06d", static_cast<int>(len));
    std::memcpy(p, head, 6);
}

// "%06d" of len, a code, 14 clock digits, the identifier, "0000".
void PutHeader(uint8_t* p, int32_t len, const char* code, const char* clock, const uint8_t* id) {
    // Fields start at 0, 6, 10, 24 and 34 and end at 38, which is kSessionHeader.
    PutLength(p, len);
    std::memcpy(p + 6, code, 4);
    std::memcpy(p + 10, clock, kClockDigits);
    std::memcpy(p + 24, id, kSessionIdSize);
    std::memcpy(p + 34, "0000", 4);
}

// Strong random bytes, none of them zero.
bool NonzeroRandom(uint8_t* p, size_t n) {
    // A zero is redrawn alone, leaving the other bytes as they are. RsaEncryptPublic2048 refuses a
    // zero in the padding it uses.
    if (!RandomBytes(p, n)) return false;
    for (size_t i = 0; i < n; ++i)
        while (p[i] == 0)
            if (!RandomBytes(p + i, 1)) return false;
    return true;
}
}  // namespace

void SessionTimeText(const char* name, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    std::memset(out, 0, size);
    if (name == nullptr) return;
    struct Format {
        const char* name;
        const char* format;
    };
    // Longer names first: a name is matched by its leading characters.
    static const Format kFormats[] = {
        {"YYYYMMDDHHMMSSPP", "%Y%m%d%H%M%S"}, {"YYYYMMDDHHMMSS", "%Y%m%d%H%M%S"},
        {"YYMMDDHHMMSS", "%y%m%d%H%M%S"},     {"YYYYMMDD", "%Y%m%d"},
        {"YYMMDD", "%y%m%d"},                 {"HHMMSS", "%H%M%S"},
    };
    for (const Format& f : kFormats) {
        if (std::strncmp(name, f.name, std::strlen(f.name)) != 0) continue;
        std::tm tm{};
        LocalTimeOf(&tm, CurrentTime());
        char text[32] = {};
        // n is where the digits end, so the designator goes there; its three bytes include the
        // terminator that the strlen below relies on.
        size_t n = std::strftime(text, sizeof text, f.format, &tm);
        // The designator of the C locale, whatever locale the POS set.
        if (f.name == kFormats[0].name) std::memcpy(text + n, tm.tm_hour < 12 ? "AM" : "PM", 3);
        const size_t len = std::strlen(text);
        std::memcpy(out, text, len < size - 1 ? len : size - 1);
        return;
    }
}

void SessionKeyDerive(const uint8_t* t, const uint8_t* sk, const uint8_t* h, uint8_t* dk) {
    // Folds the 32-byte hash in half, so byte 0 mixes t[0], sk[0], h[0] and h[16].
    for (int i = 0; i < 16; ++i) dk[i] = static_cast<uint8_t>(t[i] ^ sk[i] ^ h[i] ^ h[16 + i]);
}

int32_t RsaEncryptData2048(uint8_t* out, int32_t* outLength, const uint8_t* in, int32_t inLength,
                           int32_t bits) {
    RsaPublicKey2048 key;
    uint8_t padding[kRsaMaxLen2048];
    *outLength = 0;
    // 2048 bits give 256 - 12 = 244 bytes, so the 64-byte session secret fits in one block, using
    // the first 256 - 3 - 64 = 189 padding bytes.
    const int32_t slice = (bits + 7) / 8 - 12;
    int32_t ok = 0;
    if (slice > 0 && inLength >= 0 && KeySessionPublic(&key, gApprovalLog) &&
        NonzeroRandom(padding, sizeof padding)) {
        // Success is 1 here, whereas the block call below reports it as 0.
        ok = 1;
        int32_t done = 0;
        do {
            const int32_t n = inLength - done < slice ? inLength - done : slice;
            int32_t k = 0;
            if (RsaEncryptPublic2048(out + *outLength, &k, in + done, n, &key, padding) != 0) {
                ok = 0;
                break;
            }
            *outLength += k;
            done += n;
        } while (done < inLength);
    }
    WipeKey(padding, sizeof padding);
    return ok;
}

int32_t SecureSessionRequest(const char* host, uint16_t port, const uint8_t* telegram,
                             int32_t length, const uint8_t* identifier, uint8_t* answer) {
    // Checked before anything is built: 4080 bytes plus 16 of padding exactly fill the 4096 that
    // the message buffer allows for ciphertext.
    if (length < 0 || length > kSessionTelegramMax) {
        SessionSay("ERROR: telegram too long len(%d)\n", static_cast<int>(length));
        return 0;
    }
    Work w;
    SessionTimeText("YYYYMMDDHHMMSSPP", w.t, sizeof w.t);
    // Length 0 on purpose: the hash below covers "000000" in that field, and the real length is
    // written only after wrapping.
    PutHeader(w.message, 0, "0200", w.t, identifier);
    int32_t wrapped = 0;
    bool ok = RandomDigits(kSessionDigits, w.sk);
    if (ok) {
        Sha256Digest(w.message, kSessionHeader, w.h);
        SessionKeyDerive(reinterpret_cast<const uint8_t*>(w.t), reinterpret_cast<const uint8_t*>(w.sk),
                         w.h, w.dk);
        std::memcpy(w.secret, w.t, kSessionTimeText);
        std::memcpy(w.secret + kSessionTimeText, w.sk, kSessionDigits);
        std::memcpy(w.secret + kSessionTimeText + kSessionDigits, w.h, 32);
        // The wrapped part must be 294 - 38 = 256 bytes, as the second block starts at a fixed
        // offset; a key with another block length fails here.
        ok = RsaEncryptData2048(w.message + kSessionHeader, &wrapped, w.secret, kSecretSize, kSessionBits) == 1 &&
             wrapped == kSessionKeyBlock - kSessionHeader;
    }
    // Done now rather than left to the destructor, so these are gone before the wait on the
    // network. Only dk is needed from here on.
    WipeKey(w.t, sizeof w.t);
    WipeKey(w.sk, sizeof w.sk);
    WipeKey(w.h, sizeof w.h);
    WipeKey(w.secret, sizeof w.secret);
    if (!ok) {
        SessionSay("ERROR: RSA CRYPTO Failed!\n");
        return -2;
    }
    SessionTimeText("YYYYMMDDHHMMSSPP", w.t2, sizeof w.t2);
    // Becomes "000288", 32 + 256. The hash was taken earlier and does not change.
    PutLength(w.message, kAnswerHeader + wrapped);

    uint8_t* block2 = w.message + kSessionKeyBlock;
    int32_t n = 0;
    // Encryption comes before the header because n is known only afterwards. A 100-byte telegram
    // pads to 112, giving "000144" and 294 + 38 + 112 = 444 bytes to send.
    OX_SEED_Encrypt_CBC(w.dk, telegram, length, block2 + kSessionHeader, &n);
    PutHeader(block2, kAnswerHeader + n, "0201", w.t2, identifier);

    int32_t got = SecureSocketExchange(host, port, w.message, kSessionKeyBlock + kSessionHeader + n, w.reply);
    if (got < 1) return 0;
    return OpenSessionAnswer(w.dk, w.reply, got, answer);
}

int32_t OpenSessionAnswer(const uint8_t* dk, const uint8_t* reply, int32_t got, uint8_t* answer) {
    int32_t l = 0;
    for (int i = 0; i < 6; ++i) {
        // The test of got comes first, so a short reply is refused before any digit is read. Six
        // digits reach at most 999999, well within int32_t.
        if (got < 6 || reply[i] < '0' || reply[i] > '9') return 0;
        l = l * 10 + (reply[i] - '0');
    }
    if (got != 6 + l) return 0;
    const int32_t cipher = l - kAnswerHeader;
    if (cipher > kSessionCipherMax) {
        SessionSay("ERROR: answer too long len(%d)\n", static_cast<int>(l));
        return 0;
    }
    // Decryption goes to this local buffer, so answer stays untouched on failure, and the
    // destructor clears it on each return below.
    struct Clear {
        uint8_t bytes[kSessionCipherMax];
        ~Clear() { Wipe3(bytes, sizeof bytes); }
    } clear;
    int32_t m = 0;
    // A length below 32 makes cipher negative and stops here before the decrypt call, with m still
    // 0 in the message.
    if (cipher < 0 || OX_SEED_Decrypt_CBC(dk, reply + kSessionHeader, cipher, clear.bytes, &m) != 1) {
        // Only the length: the output may hold clear answer text.
        SessionSay("ERROR: SEED CBC ENCRYPTO Failed!\n");
        SessionSay("Len[%d]\n", static_cast<int>(m));
        return -9;
    }
    std::memcpy(answer, clear.bytes, static_cast<size_t>(m));
    return m;
}

}  // namespace ox

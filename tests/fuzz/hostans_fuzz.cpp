// libFuzzer target: what the library does with the answer bytes a host
// sends back, behind the socket: the network host's and the payment
// gateway's RSA-and-SEED envelopes (count, decryption, the gateway's
// length in front), the AES host's envelope (header, the key of the host's
// seed, the zero-byte rule, the cut to L), the secure session's answer
// (six digits, header, SEED-CBC under the derived key), and the masked log
// copy of the answer.  The payload is sealed under throw-away keys as the
// host would seal it, so the search reaches the parsing behind the cipher.
// Every buffer is a heap block of exactly its size; the caller's buffer
// must be untouched wherever nothing is delivered.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "approval/aes_envelope.h"
#include "approval/encrypted_exchange.h"
#include "approval/log_mask.h"
#include "approval/telegram_view.h"
#include "core/log.h"
#include "crypto/aes.h"
#include "crypto/secure_session.h"
#include "crypto/seed.h"
#include "hostans_fuzz_input.h"
#include "olvexcomm.h"

using namespace ox;
using namespace olvexfuzz;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

constexpr uint8_t kSentinel = 0xA5;
constexpr size_t kSealedMax = 4080;  // its ciphertext fits every answer buffer

const uint8_t* ThrowAwayKey() {
    static uint8_t key[16];
    for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(0x3D * i + 11);
    return key;
}

std::string Digits(int32_t value, int width) {
    char t[16];
    std::snprintf(t, sizeof t, "%0*d", width, static_cast<int>(value));
    return t;
}

std::string SeedSealed(const std::string& plain) {
    std::string c(plain.size() / 16 * 16 + 16, '\0');
    int32_t n = 0;
    Check(SeedCbcEncrypt(ThrowAwayKey(), reinterpret_cast<const uint8_t*>(plain.data()),
                         static_cast<int32_t>(plain.size()), reinterpret_cast<uint8_t*>(&c[0]), &n) == 0);
    c.resize(static_cast<size_t>(n));
    return c;
}

// The answer as the host would send it, from the plain payload.
std::string Seal(HostKind host, const std::string& plain, bool spaceFill) {
    switch (host) {
        case kHostNetwork: {
            const std::string c = SeedSealed(plain);
            return Digits(static_cast<int32_t>(c.size()), 6) + c;
        }
        case kHostPg: {
            const std::string c = SeedSealed(plain);
            return Digits(static_cast<int32_t>(c.size()), 4) + c;
        }
        case kHostAes: {
            const std::string seed = (plain + "000000").substr(0, 6);
            std::string text = plain.size() > 6 ? plain.substr(6) : "";
            const size_t l = text.size();
            if (spaceFill) text.append((16 - l % 16) % 16, ' ');
            std::string body((text.size() + 15) / 16 * 16, '\0');
            uint8_t key[kAesKeySize];
            DeriveAesKey(seed.data(), key);
            const int32_t c = Aes256CbcEncrypt(key, reinterpret_cast<const uint8_t*>(text.data()),
                                               static_cast<int32_t>(text.size()), reinterpret_cast<uint8_t*>(&body[0]));
            body.resize(static_cast<size_t>(c));
            return "Ea" + Digits(static_cast<int32_t>(l), 4) + seed + body;
        }
        case kHostSession: {
            std::string c(plain.size() / 16 * 16 + 16, '\0');
            int32_t n = 0;
            Check(OX_SEED_Encrypt_CBC(ThrowAwayKey(), reinterpret_cast<const uint8_t*>(plain.data()),
                                      static_cast<int32_t>(plain.size()), reinterpret_cast<uint8_t*>(&c[0]), &n) == 1);
            c.resize(static_cast<size_t>(n));
            return Digits(32 + n, 6) + std::string(32, 'H') + c;
        }
    }
    return plain;
}

std::unique_ptr<uint8_t[]> Exact(const std::string& s) {
    std::unique_ptr<uint8_t[]> p(new uint8_t[s.size() + (s.empty() ? 1 : 0)]);
    std::memcpy(p.get(), s.data(), s.size());
    return p;
}

bool Untouched(const uint8_t* p, size_t from, size_t to) {
    for (size_t i = from; i < to; ++i)
        if (p[i] != kSentinel) return false;
    return true;
}

// The log copy: kinds 1-3 as they are, kind 4 from 257 and kind 5 from 456
// masked as their layouts say, every other kind wholly (raw logging shows
// only its first bytes).
void CheckMasked(uint8_t kind, bool raw, const uint8_t* ans, int32_t n) {
    std::unique_ptr<uint8_t[]> scratch(new uint8_t[kTelegramMax]);
    MaskResponseForLog(scratch.get(), kind, ans, n, raw);
    int32_t from = n, to = n;  // the masked run
    if (kind == 4 && n > 304 && ans[256] == 'H') from = 257, to = 257 + (n - 304);
    if (kind == 5 && n > 458) from = 456, to = 456 + (n - 458);
    if (kind == 0 || kind > 5) from = raw ? kRawLogVisible : 0, to = n;
    if (to > n) to = n;
    for (int32_t i = 0; i < n; ++i) Check(scratch[i] == ((i >= from && i < to) ? '*' : ans[i]));
}

// Standard output goes to an unlinked temporary file, read back after
// each secure session answer: its messages never carry the clear answer.
int gOutFd = -1;

void RedirectStdout() {
    char path[] = "/tmp/olvex-hostans-XXXXXX";
    gOutFd = mkstemp(path);
    Check(gOutFd >= 0);
    unlink(path);
    std::fflush(stdout);
    Check(dup2(gOutFd, STDOUT_FILENO) == STDOUT_FILENO);
}

std::string TakeStdout() {
    std::fflush(stdout);
    std::string out;
    char buf[4096];
    ssize_t r;
    off_t at = 0;
    while ((r = pread(STDOUT_FILENO, buf, sizeof buf, at)) > 0) {
        out.append(buf, static_cast<size_t>(r));
        at += r;
    }
    Check(ftruncate(STDOUT_FILENO, 0) == 0);
    std::fseek(stdout, 0, SEEK_SET);
    return out;
}

bool Contains(const std::string& hay, const std::string& needle) {
    for (size_t i = 0; i + needle.size() <= hay.size(); ++i)
        if (std::equal(needle.begin(), needle.end(), hay.begin() + static_cast<long>(i))) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetLogLevel(0);
    RedirectStdout();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const AnswerInput in = ParseAnswer(data, size);
    const bool sealed = (in.mode & kAnsSealed) != 0;
    const std::string plain = sealed ? in.payload.substr(0, kSealedMax) : in.payload;
    std::string wire = sealed ? Seal(in.host, plain, (in.mode & kAnsSpaceFill) != 0) : in.payload;
    bool tampered = false;
    if (!wire.empty() && (in.mode & kAnsFlipLast)) wire.back() ^= 0x01, tampered = true;
    if ((in.mode & kAnsFlipAt) && size_t(in.at) * 16 < wire.size()) wire[size_t(in.at) * 16] ^= 0x40, tampered = true;

    int32_t cap = kTelegramMax;
    switch (in.mode & kAnsCapMask) {
        case 4: cap = static_cast<int32_t>(plain.size()); break;
        case 8: cap = static_cast<int32_t>(plain.size()) - 1; break;
        case 12: cap = in.at; break;
    }
    if (cap < 1) cap = 1;
    if (in.host == kHostSession) cap = kTelegramMax;  // its answer buffer is fixed
    const std::unique_ptr<uint8_t[]> w = Exact(wire);
    const int32_t got = static_cast<int32_t>(wire.size());
    std::unique_ptr<uint8_t[]> ans(new uint8_t[static_cast<size_t>(cap)]);
    std::memset(ans.get(), kSentinel, static_cast<size_t>(cap));
    const size_t ucap = static_cast<size_t>(cap);

    int32_t r = 0;
    switch (in.host) {
        case kHostNetwork:
        case kHostPg: {
            const bool pg = in.host == kHostPg;
            r = pg ? OpenPgAnswer(ThrowAwayKey(), w.get(), got, ans.get(), cap)
                   : OpenHostAnswer(ThrowAwayKey(), w.get(), got, ans.get(), cap);
            Check(r == OLVEX_APPR_RECV_FAILED || r == OLVEX_APPR_DECRYPT_FAILED || (r >= (pg ? 5 : 1) && r <= cap));
            if (sealed && !tampered) {
                // The host's own answer: delivered whole, or refused as the
                // header says (empty: -5; no room: -6, -5 for the gateway's
                // length in front).
                const int32_t room = cap - (pg ? 4 : 0);
                const int32_t expect = plain.empty() || room <= 0 ? OLVEX_APPR_RECV_FAILED
                                       : static_cast<int32_t>(plain.size()) > room
                                           ? OLVEX_APPR_DECRYPT_FAILED
                                           : static_cast<int32_t>(plain.size()) + (pg ? 4 : 0);
                Check(r == expect);
            }
            if (r < 0) {
                Check(Untouched(ans.get(), 0, ucap));
                break;
            }
            Check(Untouched(ans.get(), static_cast<size_t>(r), ucap));
            const uint8_t* text = ans.get() + (pg ? 4 : 0);
            const int32_t m = r - (pg ? 4 : 0);
            if (pg) Check(ans[0] >= '0' && ans[0] <= '9' && std::string(reinterpret_cast<char*>(ans.get()), 4) == Digits(m, 4));
            if (sealed && !tampered) Check(m == static_cast<int32_t>(plain.size()) && std::memcmp(text, plain.data(), plain.size()) == 0);
            CheckMasked(in.kind, (in.mode & kAnsRawLog) != 0, ans.get(), r);
            break;
        }
        case kHostAes: {
            r = OpenAesAnswer(w.get(), got, ans.get(), cap);
            Check(r == OLVEX_APPR_RECV_FAILED || r == OLVEX_APPR_DECRYPT_FAILED || (r >= 1 && r <= cap));
            if (r < 0) {
                Check(Untouched(ans.get(), 0, ucap));
            } else {
                Check(Untouched(ans.get(), static_cast<size_t>(r), ucap));
                CheckMasked(in.kind, (in.mode & kAnsRawLog) != 0, ans.get(), r);
            }
            if (sealed && !tampered) {
                const std::string text = plain.size() > 6 ? plain.substr(6) : "";
                const bool zeroFilled = text.size() % 16 != 0 && (in.mode & kAnsSpaceFill) == 0;
                const bool accepted = !text.empty() && text.size() <= ucap && !zeroFilled &&
                                      text.find('\0') == std::string::npos;
                Check(accepted ? r == static_cast<int32_t>(text.size()) &&
                                     std::memcmp(ans.get(), text.data(), text.size()) == 0
                               : r < 0);
            }
            break;
        }
        case kHostSession: {
            TakeStdout();
            r = OpenSessionAnswer(ThrowAwayKey(), w.get(), got, ans.get());
            const std::string said = TakeStdout();
            Check(r == -9 || (r >= 0 && r <= kSessionCipherMax));
            Check(Untouched(ans.get(), r > 0 ? static_cast<size_t>(r) : 0, ucap));
            if (sealed && !tampered) Check(r == static_cast<int32_t>(plain.size()) && std::memcmp(ans.get(), plain.data(), plain.size()) == 0);
            // No message shows the answer's clear text (the test needs a
            // text that no message holds: no zero byte, one below tab).
            if (plain.size() >= 12) {
                const std::string head = plain.substr(0, 12);
                bool marked = head.find('\0') == std::string::npos;
                bool control = false;
                for (char ch : head) control = control || (ch > 0 && ch < 9);
                if (marked && control) Check(!Contains(said, head));
            }
            break;
        }
    }
    return 0;
}

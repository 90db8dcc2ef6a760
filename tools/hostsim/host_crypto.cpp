/*
 * Opens encrypted requests and seals the answers with the same symmetric key. LoadHostPrivateKey
 * must succeed first, because it fills the file-wide RSA key that ReadEncryptedRequest unwraps
 * with. That call leaves the 16-byte session key in the caller's Session, which EncryptedAnswer
 * then uses, so one Session must live through the whole conversation.
 */
#include "host_crypto.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/log.h"
#include "core/wipe.h"
#include "crypto/key_file.h"
#include "crypto/rsa.h"
#include "crypto/seed.h"

namespace hostsim {

namespace {
constexpr int32_t kBits = 1024;
ox::RsaPrivateKey gKey{};
ox::LogTarget gLog{"hostsim-log", "hostsim.keys"};

// Rejects signs, blanks and empty input, and leaves *value alone on failure. There is no overflow
// check: the callers here ask for six characters, so the value stays within 999999.
bool Digits(const std::string& s, int32_t* value) {
    if (s.empty()) return false;
    int32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}
}  // namespace

// Clears the key on whichever path the conversation ends, since the Session is a local of the
// script.
Session::~Session() { ox::WipeKey(key, sizeof key); }

bool LoadHostPrivateKey(std::string* error) {
    const size_t w = ox::kRsaMaxLen, h = ox::kRsaPrimeLen;
    const ox::KeyWant wants[] = {
        {"hostsim", "modulus", gKey.modulus, w, false},
        {"hostsim", "publicExponent", gKey.publicExponent, w, false},
        {"hostsim", "privateExponent", gKey.exponent, w, false},
        {"hostsim", "prime1", gKey.prime[0], h, false},
        {"hostsim", "prime2", gKey.prime[1], h, false},
        {"hostsim", "exponent1", gKey.primeExponent[0], h, false},
        {"hostsim", "exponent2", gKey.primeExponent[1], h, false},
        {"hostsim", "coefficient", gKey.coefficient, h, false},
    };
    gKey.bits = kBits;
    // The count must match the rows of wants; change both together.
    if (ox::LoadKeys(wants, 8, gLog)) return true;
    *error = "no [hostsim] private key in the key file named by OLVEXCOMM_KEYS "
             "(make one with tools/hostsim/make-host-keys.sh)";
    return false;
}

bool ReadEncryptedRequest(olvextest::PeerConn& c, int waitMs, Session* session,
                          std::string* telegram) {
    int32_t n1 = 0, n2 = 0;
    // n1 counts the "2" marker and the RSA block, so a 128-byte block is announced as 000129. The
    // upper bound keeps the block within the key buffer's size.
    if (!Digits(c.Recv(6, waitMs), &n1) || n1 < 2 || n1 > 1 + ox::kRsaMaxLen) return false;
    const std::string wrapped = c.Recv(static_cast<size_t>(n1), waitMs);
    if (wrapped.size() != static_cast<size_t>(n1) || wrapped[0] != '2') return false;
    uint8_t key[ox::kRsaMaxLen] = {};
    int32_t keyLength = 0;
    // Decrypts into a buffer of the full RSA length and copies to the session only when exactly 16
    // bytes come out. The buffer is wiped on both paths.
    if (ox::RsaDecryptData(&gKey, key, &keyLength,
                           reinterpret_cast<const uint8_t*>(wrapped.data() + 1), n1 - 1, kBits) != 0 ||
        keyLength != 16) {
        ox::WipeKey(key, sizeof key);
        return false;
    }
    std::memcpy(session->key, key, 16);
    ox::WipeKey(key, sizeof key);
    if (!Digits(c.Recv(6, waitMs), &n2) || n2 <= 0 || n2 > 8192) return false;
    const std::string envelope = c.Recv(static_cast<size_t>(n2), waitMs);
    if (envelope.size() != static_cast<size_t>(n2)) return false;
    std::string plain(envelope.size(), '\0');
    int32_t m = 0;
    // m is the length of the decrypted text, which can be less than the envelope's. It includes
    // the leading "2", so m = 21 yields a 20-byte telegram.
    if (ox::SeedCbcDecrypt(session->key, reinterpret_cast<const uint8_t*>(envelope.data()), n2,
                           reinterpret_cast<uint8_t*>(&plain[0]), &m) != 0 ||
        m < 1 || plain[0] != '2')
        return false;
    *telegram = plain.substr(1, static_cast<size_t>(m - 1));
    ox::Wipe3(&plain[0], plain.size());
    return true;
}

std::string EncryptedAnswer(const Session& session, const std::string& body) {
    // Leaves room for one extra cipher block; only the n bytes reported are sent, so n = 32 gives
    // the prefix 000032.
    std::string out(body.size() + 16, '\0');
    int32_t n = 0;
    ox::SeedCbcEncrypt(session.key, reinterpret_cast<const uint8_t*>(body.data()),
                       static_cast<int32_t>(body.size()), reinterpret_cast<uint8_t*>(&out[0]), &n);
    char prefix[8];
    std::snprintf(prefix, sizeof prefix, "%06d", static_cast<int>(n));
    return prefix + out.substr(0, static_cast<size_t>(n));
}

}  // namespace hostsim

/*
 * Plays the host's side of four wire formats and reads the private keys it needs from
 * section-and-name text. Each reader takes a counted or fixed header, then the body it announces,
 * unwraps or derives the conversation's key and decrypts with it; the answer builders encrypt
 * under that same key, or under a seed for the AES format. So a request must be read before its
 * answer can be built. Readers return false on short or malformed input and may leave their out
 * structure partly filled.
 */
#include "host_envelopes.h"

#include <cstdio>
#include <cstdlib>

#include "hexbytes.h"

namespace olvextest {

namespace {
// Key file values may have an odd count of digits (a leading zero left out).
std::string HexBytes(std::string hex) {
    // FromHex aborts on an odd count, so "abc" is read as "0abc", the same number in big-endian
    // bytes.
    if (hex.size() % 2 != 0) hex.insert(0, "0");
    const Bytes b = FromHex(hex);
    return std::string(b.begin(), b.end());
}

std::string Trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    // Both searches fail together on a blank string; testing a first keeps substr from being
    // called with npos, which would throw.
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool ParseCount(const std::string& digits, size_t width, int* value) {
    // A read that came back short fails here, before any digit is looked at. Signs and spaces are
    // refused below as well, so a parsed count is never negative.
    if (digits.size() != width) return false;
    int v = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// Reads width digits, then the count they give.
bool ReadCounted(PeerConn& c, int ms, size_t width, std::string* head, std::string* body) {
    int n = 0;
    *head = c.Recv(width, ms);
    if (!ParseCount(*head, width, &n)) return false;
    *body = c.Recv(static_cast<size_t>(n), ms);
    return body->size() == static_cast<size_t>(n);
}
}  // namespace

std::string KeyFileValue(const std::string& text, const std::string& section, const std::string& name) {
    std::string current;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(at, end - at));
        // On a last line without a newline this steps one past the end of the text, which ends the
        // loop.
        at = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        size_t eq = line.find('=');
        // The first match in the section wins. Its value must be hexadecimal, since HexBytes ends
        // in FromHex and aborts on anything else.
        if (current == section && eq != std::string::npos && Trim(line.substr(0, eq)) == name)
            return HexBytes(Trim(line.substr(eq + 1)));
    }
    return "";
}

hostcipher::RsaKey KeyFilePrivate(const std::string& text, const std::string& section) {
    hostcipher::RsaKey k;
    k.n = KeyFileValue(text, section, "modulus");
    k.e = KeyFileValue(text, section, "publicExponent");
    k.d = KeyFileValue(text, section, "privateExponent");
    k.p = KeyFileValue(text, section, "prime1");
    k.q = KeyFileValue(text, section, "prime2");
    k.dp = KeyFileValue(text, section, "exponent1");
    k.dq = KeyFileValue(text, section, "exponent2");
    k.qinv = KeyFileValue(text, section, "coefficient");
    return k;
}

std::string Digits(int value, int width) {
    char b[16];
    // The width is a minimum: 42 in six places gives "000042", but a seven-digit value would give
    // seven characters and shift the frame.
    std::snprintf(b, sizeof b, "%0*d", width, value);
    return b;
}

bool ReadEncryptedRequest(PeerConn& c, int ms, const hostcipher::RsaKey& host, EncryptedRequest* out) {
    std::string head, wrapped, envelope, plain;
    // The count covers the "2" as well as the RSA block, so the block starts at the second byte.
    if (!ReadCounted(c, ms, 6, &head, &wrapped) || wrapped.size() < 2 || wrapped[0] != '2') return false;
    if (!hostcipher::RsaDecrypt(host, wrapped.substr(1), &out->key) || out->key.size() != 16) return false;
    if (!ReadCounted(c, ms, 6, &head, &envelope) || !hostcipher::SeedCbcDecrypt(out->key, envelope, &plain))
        return false;
    if (plain.empty() || plain[0] != '2') return false;
    out->telegram = plain.substr(1);
    return true;
}

std::string EncryptedAnswer(const std::string& key, const std::string& plain) {
    const std::string ct = hostcipher::SeedCbcEncrypt(key, plain);
    // PKCS #7 padding adds a whole block to text that already fills its blocks: 16 bytes of plain
    // give 32 of ciphertext and the prefix "000032".
    return Digits(static_cast<int>(ct.size()), 6) + ct;
}

std::string AesKey(const std::string& seed) {
    const std::string h = hostcipher::Sha512(seed);
    std::string key(32, '\0');
    // Pairs the digest's bytes from both ends: key byte 0 is h[0] ^ h[63], key byte 31 is h[31] ^
    // h[32]. Each digest byte is used once.
    for (size_t i = 0; i < 32; ++i) key[i] = static_cast<char>(h[i] ^ h[63 - i]);
    return key;
}

bool ReadAesRequest(PeerConn& c, int ms, AesRequest* out) {
    out->header = c.Recv(12, ms);
    int n = 0;
    if (out->header.size() != 12 || !ParseCount(out->header.substr(2, 4), 4, &n)) return false;
    // The header counts the text before filling, while whole blocks are on the wire: 17 announces
    // a body of 32 bytes, 16 one of 16.
    const size_t body = static_cast<size_t>((n + 15) / 16 * 16);
    out->body = c.Recv(body, ms);
    if (out->body.size() != body) return false;
    out->plain = hostcipher::Aes256CbcDecrypt(AesKey(out->header.substr(6, 6)), out->body);
    return true;
}

std::string AesAnswer(const std::string& plain, const std::string& seed, char fill) {
    std::string filled = plain;
    while (filled.size() % 16 != 0) filled += fill;
    // The length is taken from plain, not filled: 20 bytes of plain send "0020" and then 32 bytes
    // of ciphertext.
    return "Ea" + Digits(static_cast<int>(plain.size()), 4) + seed +
           hostcipher::Aes256CbcEncrypt(AesKey(seed), filled);
}

bool ReadPgRequest(PeerConn& c, int ms, const hostcipher::RsaKey& host, PgRequest* out) {
    std::string wrapped, envelope;
    if (!ReadCounted(c, ms, 4, &out->l1, &wrapped) || wrapped.empty()) return false;
    // The marker is handed on for the caller to check; its value does not decide the result here.
    out->marker = wrapped.substr(0, 1);
    if (!hostcipher::RsaDecrypt(host, wrapped.substr(1), &out->key)) return false;
    if (!ReadCounted(c, ms, 4, &out->l2, &envelope)) return false;
    return hostcipher::SeedCbcDecrypt(out->key, envelope, &out->telegram);
}

std::string PgAnswer(const std::string& key, const std::string& plain) {
    const std::string ct = hostcipher::SeedCbcEncrypt(key, plain);
    return Digits(static_cast<int>(ct.size()), 4) + ct;
}

bool ReadSessionRequest(PeerConn& c, int ms, const hostcipher::RsaKey& host, SessionRequest* out) {
    std::string head, rest;
    if (!ReadCounted(c, ms, 6, &head, &rest)) return false;
    out->block1 = head + rest;
    if (!ReadCounted(c, ms, 6, &head, &rest)) return false;
    out->block2 = head + rest;
    std::string secret;
    // The RSA block starts after the six length digits and 32 further bytes, hence 38. The secret
    // must be exactly 64 bytes for the three slices below.
    if (out->block1.size() < 38 ||
        !hostcipher::RsaDecrypt(host, out->block1.substr(38), &secret) || secret.size() != 64)
        return false;
    out->t = secret.substr(0, 16);
    out->sk = secret.substr(16, 16);
    out->h = secret.substr(32, 32);
    out->dk.assign(16, '\0');
    for (size_t i = 0; i < 16; ++i)
        out->dk[i] = static_cast<char>(out->t[i] ^ out->sk[i] ^ out->h[i] ^ out->h[16 + i]);
    // A second block that does not open still returns true, so a caller has to look at opened
    // before it uses telegram.
    out->opened = out->block2.size() >= 38 &&
                  hostcipher::SeedCbcDecrypt(out->dk, out->block2.substr(38), &out->telegram);
    return true;
}

std::string SessionAnswer(const std::string& dk, const std::string& plain) {
    const std::string ct = hostcipher::SeedCbcEncrypt(dk, plain);
    return Digits(32 + static_cast<int>(ct.size()), 6) + std::string(32, 'h') + ct;
}

}  // namespace olvextest

// The tests' host ciphers on the library's own primitives, for the build
// without OpenSSL (Windows, run under Wine).
#include <cstring>

#include "crypto/aes.h"
#include "crypto/bigint.h"
#include "crypto/seed.h"
#include "crypto/sha.h"
#include "host_cipher.h"

namespace olvextest::hostcipher {

namespace {
// Only the SEED encryption takes an IV argument; the AES calls and the SEED decryption below are
// made without one.
const uint8_t kZeroIv[16] = {};
const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
}  // namespace

const char* Name() { return "library primitives"; }

std::string Sha256(const std::string& data) {
    uint8_t h[32];
    ox::Sha256Digest(data.data(), data.size(), h);
    return std::string(reinterpret_cast<char*>(h), 32);
}
std::string Sha512(const std::string& data) {
    uint8_t h[64];
    ox::Sha512Digest(data.data(), data.size(), h);
    return std::string(reinterpret_cast<char*>(h), 64);
}

// The output is exactly as long as the input and the returned length is not used, so the input
// must be whole 16-byte blocks.
std::string Aes256CbcEncrypt(const std::string& key, const std::string& in) {
    std::string out(in.size(), '\0');
    ox::Aes256CbcEncrypt(U(key), U(in), static_cast<int32_t>(in.size()), reinterpret_cast<uint8_t*>(&out[0]));
    return out;
}
std::string Aes256CbcDecrypt(const std::string& key, const std::string& in) {
    std::string out(in.size(), '\0');
    ox::Aes256CbcDecrypt(U(key), U(in), static_cast<int32_t>(in.size()), reinterpret_cast<uint8_t*>(&out[0]));
    return out;
}

// The 16 extra bytes make room for the padding, which always adds 1 to 16 bytes; n is the real
// length, such as 32 for 16 bytes in.
std::string SeedCbcEncrypt(const std::string& key, const std::string& in) {
    std::string out(in.size() + 16, '\0');
    int32_t n = ox::SeedCbcEncryptIv(U(key), kZeroIv, U(in), static_cast<int32_t>(in.size()),
                                     reinterpret_cast<uint8_t*>(&out[0]));
    return out.substr(0, static_cast<size_t>(n));
}
bool SeedCbcDecrypt(const std::string& key, const std::string& in, std::string* out) {
    // The spare block keeps buf[0] valid for empty input. The call below reports success as 1, and
    // out is left alone on any other result.
    std::string buf(in.size() + 16, '\0');
    int32_t n = 0;
    if (ox::OX_SEED_Decrypt_CBC(U(key), U(in), static_cast<int32_t>(in.size()),
                                reinterpret_cast<uint8_t*>(&buf[0]), &n) != 1)
        return false;
    *out = buf.substr(0, static_cast<size_t>(n));
    return true;
}

// m = c^d mod n, then the type-2 block check.
bool RsaDecrypt(const RsaKey& key, const std::string& block, std::string* out) {
    using namespace ox::bigint;
    // The modulus length in bytes sets the block size, so key.n must carry no extra leading zero
    // bytes or a normal block is refused.
    const size_t k = key.n.size();
    if (block.size() != k || k > kMaxBits / 8) return false;
    Limb n[kMaxLimbs] = {}, c[kMaxLimbs] = {}, d[kMaxLimbs] = {}, m[kMaxLimbs] = {};
    Mont mt;
    // All numbers are read big-endian into the same limb count so that they can be compared. A
    // block not below the modulus is no valid RSA ciphertext and is refused.
    if (!FromBytes(n, kMaxLimbs, U(key.n), k) || !FromBytes(c, kMaxLimbs, U(block), k) ||
        !FromBytes(d, kMaxLimbs, U(key.d), key.d.size()) || !MontInit(&mt, n, kMaxLimbs) ||
        Compare(c, n, kMaxLimbs) >= 0)
        return false;
    // Only n and d take part; the primes and the other CRT values of the key are not needed for
    // this plain exponentiation.
    ExpSecret(&mt, m, c, d, mt.len);
    std::string plain(k, '\0');
    // Writing exactly k bytes keeps the leading zero, which the check of the first two bytes, 0
    // and 2, depends on.
    if (!ToBytes(m, mt.len, reinterpret_cast<uint8_t*>(&plain[0]), k)) return false;
    if (plain[0] != 0 || plain[1] != 2) return false;
    // The first zero from index 2 on ends the random padding. It must be at index 10 or later,
    // which leaves at least the 8 padding bytes PKCS#1 asks for. With a 128-byte block the message
    // is then at most 117 bytes long, and a zero in the last byte gives an empty message.
    size_t sep = plain.find('\0', 2);
    if (sep == std::string::npos || sep < 10) return false;
    *out = plain.substr(sep + 1);
    return true;
}

}  // namespace olvextest::hostcipher

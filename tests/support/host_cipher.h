// The tests' hosts encrypt and decrypt with a cipher suite that is not the
// library's: OpenSSL's libcrypto natively.  The Windows build has no
// OpenSSL, so under Wine the same calls run on the library's own
// primitives (the one build where the two sides share code).
#pragma once
#include <string>

namespace olvextest::hostcipher {

// "OpenSSL" or "library primitives".
const char* Name();

std::string Sha256(const std::string& data);
std::string Sha512(const std::string& data);

// AES-256-CBC, zero IV, no padding: in is whole blocks.
std::string Aes256CbcEncrypt(const std::string& key, const std::string& in);
std::string Aes256CbcDecrypt(const std::string& key, const std::string& in);

// SEED-CBC, zero IV, PKCS #7.  Decrypt: false for a bad length or padding.
std::string SeedCbcEncrypt(const std::string& key, const std::string& in);
bool SeedCbcDecrypt(const std::string& key, const std::string& in, std::string* out);

// A private RSA key: big-endian bytes.
struct RsaKey {
    std::string n, e, d, p, q, dp, dq, qinv;
};
// Decrypts one PKCS #1 v1.5 type-2 block; false when it is not one.
bool RsaDecrypt(const RsaKey& key, const std::string& block, std::string* out);

}  // namespace olvextest::hostcipher

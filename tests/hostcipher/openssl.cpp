// The tests' host ciphers on OpenSSL's libcrypto (SEED from its legacy
// provider).
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include <cstdlib>
#include <memory>

#include "host_cipher.h"

namespace olvextest::hostcipher {

namespace {
// AES and SEED both start from this all-zero IV, so the same key and input give the same bytes on
// every run.
const unsigned char kZeroIv[16] = {};

const unsigned char* U(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// The legacy provider for SEED, loaded once beside the default one and
// unloaded at exit.
struct Providers {
    // An explicit load switches off OpenSSL's automatic fallback to the default provider. Without
    // this line, loading legacy would leave the AES and RSA fetches without an implementation.
    OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    ~Providers() {
        if (legacy != nullptr) OSSL_PROVIDER_unload(legacy);
        if (base != nullptr) OSSL_PROVIDER_unload(base);
    }
};

// The static local loads both providers on the first call, and later calls only test the two
// pointers. A missing legacy module aborts here, before a SEED fetch could fail for a less obvious
// reason.
void LoadProviders() {
    static Providers providers;
    if (providers.base == nullptr || providers.legacy == nullptr) std::abort();
}

// Runs one whole message through a CBC cipher. Any failed step clears ok and skips the later ones,
// and out is written only on success.
bool Cipher(const char* name, bool encrypt, bool pad, const std::string& key, const std::string& in,
            std::string* out) {
    LoadProviders();
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The checks short-circuit, so no later call sees a null cipher or context. Padding is set
    // after the init that prepares the context.
    bool ok = cipher != nullptr && ctx != nullptr &&
              EVP_CipherInit_ex(ctx, cipher, nullptr, U(key), kZeroIv, encrypt ? 1 : 0) == 1 &&
              EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0) == 1;
    // Padding adds at most one 16-byte block: 16 bytes in give n1 = 16 and n2 = 16. The 32 spare
    // bytes cover that and keep buf[0] valid for empty input.
    std::string buf(in.size() + 32, '\0');
    int n1 = 0, n2 = 0;
    unsigned char* o = reinterpret_cast<unsigned char*>(&buf[0]);
    // When decrypting with padding, the update holds back the last block and the final call checks
    // and strips it, so bad padding shows up only there.
    ok = ok && EVP_CipherUpdate(ctx, o, &n1, U(in), static_cast<int>(in.size())) == 1 &&
         EVP_CipherFinal_ex(ctx, o + n1, &n2) == 1;
    // Both free functions accept null, so success and every failure share this exit.
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    if (ok) *out = buf.substr(0, static_cast<size_t>(n1 + n2));
    return ok;
}

// The buffer fits the longest digest asked for here, SHA-512 with 64 bytes; n cuts the result to
// 32 for SHA-256.
std::string Digest(const char* name, const std::string& data) {
    unsigned char md[64];
    unsigned int n = 0;
    EVP_Digest(data.data(), data.size(), md, &n, EVP_get_digestbyname(name), nullptr);
    return std::string(reinterpret_cast<char*>(md), n);
}

// Reads big-endian bytes into a new number that the caller must free.
BIGNUM* Bn(const std::string& bytes) { return BN_bin2bn(U(bytes), static_cast<int>(bytes.size()), nullptr); }
}  // namespace

const char* Name() { return "OpenSSL"; }

std::string Sha256(const std::string& data) { return Digest("SHA256", data); }
std::string Sha512(const std::string& data) { return Digest("SHA512", data); }

// Padding is off, so the input must be whole 16-byte blocks; 20 bytes would fail in the final call
// and abort.
std::string Aes256CbcEncrypt(const std::string& key, const std::string& in) {
    std::string out;
    if (!Cipher("AES-256-CBC", true, false, key, in, &out)) std::abort();
    return out;
}
std::string Aes256CbcDecrypt(const std::string& key, const std::string& in) {
    std::string out;
    if (!Cipher("AES-256-CBC", false, false, key, in, &out)) std::abort();
    return out;
}

// Padding is on, so the output is always longer than the input: 0 bytes become 16, and 16 become
// 32.
std::string SeedCbcEncrypt(const std::string& key, const std::string& in) {
    std::string out;
    if (!Cipher("SEED-CBC", true, true, key, in, &out)) std::abort();
    return out;
}
// Damaged padding comes back as false instead of aborting, and out keeps its old value.
bool SeedCbcDecrypt(const std::string& key, const std::string& in, std::string* out) {
    return Cipher("SEED-CBC", false, true, key, in, out);
}

bool RsaDecrypt(const RsaKey& key, const std::string& block, std::string* out) {
    LoadProviders();
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    // The order must match names below, since the loop pairs the two arrays by index.
    BIGNUM* parts[] = {Bn(key.n), Bn(key.e), Bn(key.d), Bn(key.p), Bn(key.q), Bn(key.dp), Bn(key.dq), Bn(key.qinv)};
    const char* names[] = {OSSL_PKEY_PARAM_RSA_N,         OSSL_PKEY_PARAM_RSA_E,         OSSL_PKEY_PARAM_RSA_D,
                           OSSL_PKEY_PARAM_RSA_FACTOR1,   OSSL_PKEY_PARAM_RSA_FACTOR2,   OSSL_PKEY_PARAM_RSA_EXPONENT1,
                           OSSL_PKEY_PARAM_RSA_EXPONENT2, OSSL_PKEY_PARAM_RSA_COEFFICIENT1};
    for (int i = 0; i < 8; ++i) OSSL_PARAM_BLD_push_BN(bld, names[i], parts[i]);
    // The builder refers to the pushed numbers until this call, so they have to stay alive up to
    // here.
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX* make = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* pkey = nullptr;
    bool ok = make != nullptr && EVP_PKEY_fromdata_init(make) == 1 &&
              EVP_PKEY_fromdata(make, &pkey, EVP_PKEY_KEYPAIR, params) == 1;
    EVP_PKEY_CTX* ctx = ok ? EVP_PKEY_CTX_new(pkey, nullptr) : nullptr;
    // n goes in as the room in buf and comes back as the message length.
    size_t n = block.size();
    std::string buf(n, '\0');
    ok = ok && ctx != nullptr && EVP_PKEY_decrypt_init(ctx) == 1 &&
         EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) == 1 &&
         EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char*>(&buf[0]), &n, U(block), block.size()) == 1;
    if (ok) *out = buf.substr(0, n);
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(pkey);
    EVP_PKEY_CTX_free(make);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(bld);
    for (BIGNUM* b : parts) BN_clear_free(b);
    return ok;
}

}  // namespace olvextest::hostcipher

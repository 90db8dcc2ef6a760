// Differential tests against OpenSSL's libcrypto on random keys and
// lengths.  OpenSSL is the oracle only; the library never links it.
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include <cstring>
#include <random>
#include <vector>

#include "crypto/aes.h"
#include "crypto/des.h"
#include "crypto/rsa.h"
#include "crypto/seed.h"
#include "crypto/sha.h"
#include "utility/otc.h"

using namespace ox;

namespace {

using Bytes = std::vector<uint8_t>;

// One generator with a fixed seed feeds all tests, so the data a test gets depends on what ran
// before it. To repeat a failure, run the same tests in the same order; running one alone gives it
// other data.
std::mt19937& Rng() {
    static std::mt19937 rng(20261223);
    return rng;
}

Bytes RandomData(size_t n) {
    Bytes b(n);
    for (auto& v : b) v = uint8_t(Rng()());
    return b;
}

// Both ends are included, so 0 is a possible length and the callers also cover empty messages.
size_t RandomLength(size_t max) { return std::uniform_int_distribution<size_t>(0, max)(Rng()); }

// SEED and DES live in the legacy provider; unloaded at exit.
struct Providers {
    OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading legacy by name turns off OpenSSL's automatic default provider, so the default one
    // has to be loaded by name too, or the later AES, SHA-2 and RSA work would find no
    // implementation.
    OSSL_PROVIDER* base = OSSL_PROVIDER_load(nullptr, "default");
    ~Providers() {
        if (legacy != nullptr) OSSL_PROVIDER_unload(legacy);
        if (base != nullptr) OSSL_PROVIDER_unload(base);
    }
};

// Loads once and reports failure to the caller, so a test that needs SEED or DES stops at its own
// ASSERT. The AES, SHA-2 and RSA tests don't call this, as the default provider is enough for
// them.
bool LoadProviders() {
    static Providers providers;
    return providers.legacy != nullptr && providers.base != nullptr;
}

// One whole-message run of an OpenSSL cipher.
Bytes OsslCipher(const char* name, bool encrypt, bool pad, const Bytes& key, const uint8_t* iv,
                 const Bytes& in) {
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, name, nullptr);
    // The ASSERT macros return without a value and can't be used in a function returning Bytes.
    // Failures are therefore recorded with EXPECT, and a missing cipher yields an empty result.
    EXPECT_NE(cipher, nullptr) << name;
    if (cipher == nullptr) return {};
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The largest growth is one 16-byte padding block, so 32 spare bytes are enough for every
    // cipher used here.
    Bytes out(in.size() + 32);
    int n = 0, m = 0;
    EXPECT_EQ(EVP_CipherInit_ex2(ctx, cipher, key.data(), iv, encrypt ? 1 : 0, nullptr), 1);
    EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0);
    EXPECT_EQ(EVP_CipherUpdate(ctx, out.data(), &n, in.data(), int(in.size())), 1);
    EXPECT_EQ(EVP_CipherFinal_ex(ctx, out.data() + n, &m), 1);
    // The update and final calls each write a part of the output, and the result is both parts
    // together.
    out.resize(size_t(n + m));
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(cipher);
    return out;
}

TEST(Oracle, SeedCbcAndEcb) {
    ASSERT_TRUE(LoadProviders());
    // The library's one-shot SEED CBC calls take no IV, and they are expected to match OpenSSL run
    // with this zero one.
    const uint8_t zero[16] = {};
    for (int round = 0; round < 60; ++round) {
        Bytes key = RandomData(16), plain = RandomData(RandomLength(3000));
        // PKCS padding adds 1 to 16 bytes, so a 3000-byte message, which is 187 blocks and 8
        // bytes, becomes 3008, and a 16-byte one becomes 32.
        Bytes ours(plain.size() + 16);
        int32_t n = -1;
        ASSERT_EQ(SeedCbcEncrypt(key.data(), plain.data(), int32_t(plain.size()), ours.data(), &n), 0);
        ours.resize(size_t(n));
        Bytes theirs = OsslCipher("SEED-CBC", true, true, key, zero, plain);
        ASSERT_EQ(ours, theirs) << plain.size();
        Bytes back(theirs.size());
        // The library decrypts OpenSSL's output. The buffer has the ciphertext's length, and n
        // then tells how much is left once the padding is gone.
        ASSERT_EQ(SeedCbcDecrypt(key.data(), theirs.data(), int32_t(theirs.size()), back.data(), &n), 0);
        back.resize(size_t(n));
        EXPECT_EQ(back, plain);
        // ECB without padding over whole blocks.
        Bytes blocks = RandomData(RandomLength(100) * 16);
        // With padding off only whole blocks work, hence the length in multiples of 16. ECB chains
        // nothing, so there is no IV.
        Bytes ecb = OsslCipher("SEED-ECB", true, false, key, nullptr, blocks);
        Bytes plainBack(blocks.size());
        ASSERT_EQ(SeedEcbDecrypt(key.data(), ecb.data(), int32_t(ecb.size()), plainBack.data(), &n), 0);
        EXPECT_EQ(n, int32_t(blocks.size()));
        EXPECT_EQ(plainBack, blocks);
    }
}

TEST(Oracle, SeedStreamModesWithIv) {
    ASSERT_TRUE(LoadProviders());
    const struct {
        uint32_t mode;
        const char* name;
    } kModes[] = {{SEED_MODE_OFB, "SEED-OFB"}, {SEED_MODE_CFB, "SEED-CFB"}, {SEED_MODE_CBC, "SEED-CBC"}};
    for (const auto& m : kModes) {
        for (int round = 0; round < 10; ++round) {
            Bytes key = RandomData(16), iv = RandomData(16), plain = RandomData(RandomLength(500));
            SeedContext ctx;
            // Mode, padding and IV are set first, then the key, and the init call comes before any
            // data. Padding is requested in all three modes but may only change CBC: 500 bytes
            // stay 500 in OFB and CFB and become 512 in CBC.
            SeedSetMode(m.mode, SEED_PAD_PKCS, iv.data(), &ctx);
            SeedSetKey(key.data(), 16, &ctx);
            SeedEncryptInit(&ctx);
            Bytes ours(plain.size() + 16);
            uint32_t a = 0, b = 0;
            ASSERT_EQ(SeedEncryptUpdate(&ctx, plain.data(), uint32_t(plain.size()), ours.data(), &a), 0);
            // The final call writes right behind the a bytes of the update, so the whole message
            // is a + b bytes long.
            ASSERT_EQ(SeedEncryptFinal(&ctx, ours.data() + a, &b), 0);
            ours.resize(a + b);
            EXPECT_EQ(ours, OsslCipher(m.name, true, true, key, iv.data(), plain)) << m.name;
            // CBC also has a one-shot call with an IV, which must give the same bytes as the
            // stepwise calls.
            if (m.mode == SEED_MODE_CBC) {
                Bytes one(plain.size() + 16);
                int32_t c = SeedCbcEncryptIv(key.data(), iv.data(), plain.data(),
                                             int32_t(plain.size()), one.data());
                one.resize(size_t(c));
                EXPECT_EQ(one, ours);
            }
        }
    }
}

TEST(Oracle, Aes256Cbc) {
    const uint8_t zero[16] = {};
    for (int round = 0; round < 60; ++round) {
        Bytes key = RandomData(32), plain = RandomData(RandomLength(4096));
        Bytes ours(plain.size() + 16), back(plain.size() + 16);
        int32_t n = Aes256CbcEncrypt(key.data(), plain.data(), int32_t(plain.size()), ours.data());
        // The library rounds the length up to whole blocks and adds no padding block: 20 bytes
        // give 32, 16 stay 16 and 0 stay 0.
        ASSERT_EQ(n, int32_t((plain.size() + 15) / 16 * 16));
        ours.resize(size_t(n));
        Bytes extended = plain;
        // The gap in the last block is filled with zeros. OpenSSL is given the message already
        // extended that way, with its own padding off, so both sides encrypt the same blocks.
        extended.resize(size_t(n), 0);
        EXPECT_EQ(ours, OsslCipher("AES-256-CBC", true, false, key, zero, extended));
        // Decryption returns the full length n and leaves the zero filling in place, so the result
        // is compared with extended and not with plain.
        ASSERT_EQ(Aes256CbcDecrypt(key.data(), ours.data(), n, back.data()), n);
        back.resize(size_t(n));
        EXPECT_EQ(back, extended);
    }
}

// The block chaining with an IV over odd and even counts, in place and fed
// in two pieces: decryption runs blocks in pairs, so every split point and
// tail must chain the same as one call.
TEST(Oracle, AesCbcBlocksInPiecesAndInPlace) {
    for (size_t count = 1; count <= 7; ++count) {
        Bytes key = RandomData(32), iv = RandomData(16), plain = RandomData(16 * count);
        Bytes cipher = OsslCipher("AES-256-CBC", true, false, key, iv.data(), plain);
        // Checks the reference itself first, so that a later mismatch points to the library's
        // block functions.
        ASSERT_EQ(OsslCipher("AES-256-CBC", false, false, key, iv.data(), cipher), plain);
        Aes256Key enc, dec;
        Aes256SetEncryptKey(key.data(), &enc);
        Aes256SetDecryptKey(key.data(), &dec);
        for (size_t split = 0; split <= count; ++split) {
            SCOPED_TRACE(testing::Message() << count << " blocks split at " << split);
            // Fresh copies for each split, because the calls overwrite both the data and the IV.
            Bytes e = plain, d = cipher, ivE = iv, ivD = iv;
            // At split 0 this call gets no blocks, and at split == count the next one gets none.
            // Such a call must leave data and IV as they are, or the comparisons below fail.
            AesCbcEncryptBlocks(&enc, ivE.data(), e.data(), e.data(), split);
            AesCbcEncryptBlocks(&enc, ivE.data(), e.data() + 16 * split, e.data() + 16 * split,
                                count - split);
            EXPECT_EQ(e, cipher);
            // The second call continues from the IV the first one left. With 5 blocks split at 3,
            // a pair and a single block run first, then another pair.
            AesCbcDecryptBlocks(&dec, ivD.data(), d.data(), d.data(), split);
            AesCbcDecryptBlocks(&dec, ivD.data(), d.data() + 16 * split, d.data() + 16 * split,
                                count - split);
            EXPECT_EQ(d, plain);
            // Both leave the last ciphertext block as the next IV.
            Bytes last(cipher.end() - 16, cipher.end());
            EXPECT_EQ(ivE, last);
            EXPECT_EQ(ivD, last);
        }
    }
}

TEST(Oracle, DesEcb) {
    ASSERT_TRUE(LoadProviders());
    for (int round = 0; round < 200; ++round) {
        // The key bytes are fully random, including the lowest bit of each, which DES ignores as
        // parity.
        Bytes key = RandomData(8), block = RandomData(8);
        Bytes theirs = OsslCipher("DES-ECB", true, false, key, nullptr, block);
        uint8_t out[8], back[8];
        // The first argument picks the direction: 1 encrypts and 0 decrypts.
        DesCryptBlock(1, block.data(), key.data(), out);
        ASSERT_EQ(Bytes(out, out + 8), theirs);
        DesCryptBlock(0, out, key.data(), back);
        EXPECT_EQ(Bytes(back, back + 8), block);
    }
}

TEST(Oracle, Sha2) {
    for (int round = 0; round < 100; ++round) {
        // Ninety short messages of up to 300 bytes hit the lengths around the block and padding
        // borders often, and ten of up to 100000 bytes run many blocks in a row.
        Bytes data = RandomData(RandomLength(round < 90 ? 300 : 100000));
        uint8_t ours[64], theirs[64];
        unsigned n = 0;
        Sha256Digest(data.data(), data.size(), ours);
        EVP_Digest(data.data(), data.size(), theirs, &n, EVP_sha256(), nullptr);
        ASSERT_EQ(0, std::memcmp(ours, theirs, 32)) << data.size();
        Sha512Digest(data.data(), data.size(), ours);
        EVP_Digest(data.data(), data.size(), theirs, &n, EVP_sha512(), nullptr);
        ASSERT_EQ(0, std::memcmp(ours, theirs, 64)) << data.size();
    }
}

// ---- RSA -------------------------------------------------------------------

struct OsslKey {
    // Owned by this struct and freed in its destructor, so a key is passed on by reference and not
    // copied. It stays null if the generation fails, which the tests check before they use it.
    EVP_PKEY* pkey = nullptr;
    explicit OsslKey(unsigned bits) { pkey = EVP_RSA_gen(bits); }
    ~OsslKey() { EVP_PKEY_free(pkey); }
    // Writes one key number big-endian, filled with zeros on the left to the full width; an
    // exponent of 65537 ends in 01 00 01 with zeros before it. A failed ASSERT leaves only this
    // method, not the test that called it.
    void Field(const char* param, uint8_t* out, size_t width) const {
        // A null start value makes OpenSSL allocate the number, which is then freed below.
        BIGNUM* bn = nullptr;
        ASSERT_EQ(EVP_PKEY_get_bn_param(pkey, param, &bn), 1) << param;
        ASSERT_EQ(BN_bn2binpad(bn, out, int(width)), int(width)) << param;
        BN_clear_free(bn);
    }
    uint32_t Bits() const { return uint32_t(EVP_PKEY_get_bits(pkey)); }
};

void ToPrivate(const OsslKey& k, RsaPrivateKey* out) {
    out->bits = k.Bits();
    k.Field(OSSL_PKEY_PARAM_RSA_N, out->modulus, kRsaMaxLen);
    k.Field(OSSL_PKEY_PARAM_RSA_E, out->publicExponent, kRsaMaxLen);
    k.Field(OSSL_PKEY_PARAM_RSA_D, out->exponent, kRsaMaxLen);
    // The order of the factors matters for CRT decryption: index 0 holds the first prime with its
    // exponent, index 1 the second, and the coefficient is the inverse of the second prime modulo
    // the first.
    k.Field(OSSL_PKEY_PARAM_RSA_FACTOR1, out->prime[0], kRsaPrimeLen);
    k.Field(OSSL_PKEY_PARAM_RSA_FACTOR2, out->prime[1], kRsaPrimeLen);
    k.Field(OSSL_PKEY_PARAM_RSA_EXPONENT1, out->primeExponent[0], kRsaPrimeLen);
    k.Field(OSSL_PKEY_PARAM_RSA_EXPONENT2, out->primeExponent[1], kRsaPrimeLen);
    k.Field(OSSL_PKEY_PARAM_RSA_COEFFICIENT1, out->coefficient, kRsaPrimeLen);
}

Bytes OsslEncrypt(const OsslKey& k, const Bytes& msg) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, k.pkey, nullptr);
    EVP_PKEY_encrypt_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    // Goes in as the room in out and comes back as the ciphertext length, which is 128 bytes for a
    // 1024-bit key.
    size_t n = 512;
    Bytes out(n);
    EXPECT_EQ(EVP_PKEY_encrypt(ctx, out.data(), &n, msg.data(), msg.size()), 1);
    out.resize(n);
    EVP_PKEY_CTX_free(ctx);
    return out;
}

// Empty on failure.
Bytes OsslDecrypt(const OsslKey& k, const uint8_t* c, size_t len) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, k.pkey, nullptr);
    EVP_PKEY_decrypt_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    size_t n = 512;
    Bytes out(n);
    if (EVP_PKEY_decrypt(ctx, out.data(), &n, c, len) != 1) n = 0;
    out.resize(n);
    EVP_PKEY_CTX_free(ctx);
    return out;
}

TEST(Oracle, Rsa1024BothWays) {
    // 1000 bits make 125 bytes and 768 make 96, so the loop also covers keys shorter than the full
    // 1024 bits.
    for (unsigned bits : {1024u, 1000u, 768u}) {
        OsslKey k(bits);
        ASSERT_NE(k.pkey, nullptr);
        RsaPrivateKey priv{};
        ToPrivate(k, &priv);
        RsaPublicKey pub{};
        pub.bits = priv.bits;
        std::memcpy(pub.modulus, priv.modulus, kRsaMaxLen);
        std::memcpy(pub.exponent, priv.publicExponent, kRsaMaxLen);
        const size_t kLen = (bits + 7) / 8;
        RandomPool pool;
        // The pool supplies the random padding for the library's encryption and has to be seeded
        // before its first use.
        ASSERT_TRUE(RandomPoolSeed(&pool));
        for (int round = 0; round < 8; ++round) {
            // Gives 1 to kLen - 11 bytes, the PKCS#1 limit, so up to 117 for a 128-byte key. At
            // least one byte is needed because an empty result from OsslDecrypt means failure and
            // must not match the message.
            Bytes msg = RandomData(1 + RandomLength(kLen - 12));
            // OpenSSL encrypts, the library decrypts (CRT).
            Bytes c = OsslEncrypt(k, msg);
            uint8_t out[128];
            int32_t n = -1;
            ASSERT_EQ(RsaDecryptPrivate(out, &n, c.data(), int32_t(c.size()), &priv), 0) << bits;
            EXPECT_EQ(Bytes(out, out + n), msg);
            // The library encrypts, OpenSSL decrypts.
            uint8_t mine[128];
            ASSERT_EQ(RsaEncryptPublic(mine, &n, msg.data(), int32_t(msg.size()), &pub, &pool), 0);
            // The ciphertext has the full key length even if its number begins with zero bytes.
            ASSERT_EQ(n, int32_t(kLen));
            EXPECT_EQ(OsslDecrypt(k, mine, size_t(n)), msg) << bits;
        }
        // Whole-buffer slicing, every block decrypted by OpenSSL.
        Bytes long_ = RandomData(400);
        // Eight blocks are more than enough: the 400 bytes need at most five, for the 768-bit key.
        Bytes cipher(8 * kLen);
        int32_t n = -1;
        ASSERT_EQ(RsaEncryptData(&pub, cipher.data(), &n, long_.data(), 400, int32_t(bits)), 0);
        // The library puts one byte less than the PKCS#1 limit into each block. With 1024 bits the
        // slice is 116 bytes, so 400 bytes take four blocks, 512 bytes in all; with 768 bits it is
        // 84, giving five blocks and 480 bytes.
        const size_t slice = kLen - 12;
        ASSERT_EQ(size_t(n), (400 + slice - 1) / slice * kLen);
        Bytes joined;
        // Each kLen bytes are an RSA block of their own, and the decrypted parts joined in order
        // must give the message back.
        for (int32_t off = 0; off < n; off += int32_t(kLen)) {
            Bytes part = OsslDecrypt(k, cipher.data() + off, kLen);
            joined.insert(joined.end(), part.begin(), part.end());
        }
        EXPECT_EQ(joined, long_);
    }
}

TEST(Oracle, Rsa2048PublicDecryptedByOpenSsl) {
    OsslKey k(2048);
    ASSERT_NE(k.pkey, nullptr);
    RsaPublicKey2048 pub{};
    pub.bits = k.Bits();
    k.Field(OSSL_PKEY_PARAM_RSA_N, pub.modulus, kRsaMaxLen2048);
    k.Field(OSSL_PKEY_PARAM_RSA_E, pub.exponent, kRsaMaxLen2048);
    for (int round = 0; round < 6; ++round) {
        // 245 is the longest message for a 256-byte block, as PKCS#1 takes at least 11 bytes.
        Bytes msg = RandomData(RandomLength(245));
        Bytes pad = RandomData(256);
        // The caller supplies the padding here. A zero byte would end it early and move the start
        // of the message, so zeros are replaced by 1.
        for (auto& b : pad)
            if (b == 0) b = 1;
        uint8_t out[256];
        int32_t n = -1;
        ASSERT_EQ(RsaEncryptPublic2048(out, &n, msg.data(), int32_t(msg.size()), &pub, pad.data()), 0);
        ASSERT_EQ(n, 256);
        EXPECT_EQ(OsslDecrypt(k, out, 256), msg);
    }
    Bytes msg(10, 1), pad(256, 7);
    // A 10-byte message needs 243 padding bytes, so the zero at index 20 falls in the used part
    // and must be refused as bad data.
    pad[20] = 0;
    uint8_t out[256];
    int32_t n = 0;
    EXPECT_EQ(RsaEncryptPublic2048(out, &n, msg.data(), 10, &pub, pad.data()), RSA_ERR_DATA);
    // One byte over the limit of 245 must give the length error, even though pad still holds its
    // zero.
    EXPECT_EQ(RsaEncryptPublic2048(out, &n, msg.data(), 246, &pub, pad.data()), RSA_ERR_LENGTH);
}

// The one-time code's two chained DES steps, with OpenSSL's DES on the code
// text built here from valid dates (no roll-over).
TEST(Oracle, OneTimeCodeDes) {
    ASSERT_TRUE(LoadProviders());
    for (int round = 0; round < 100; ++round) {
        char id[11], value[17], date[15], code[27];
        // Three to ten characters; shorter ones are filled up with spaces below.
        const size_t idLength = 3 + RandomLength(7);
        for (size_t i = 0; i < idLength; ++i) id[i] = char(0x21 + Rng()() % 94);
        id[idLength] = '\0';
        for (int i = 0; i < 16; ++i) value[i] = char('0' + Rng()() % 10);
        value[16] = '\0';
        // Days stop at 28 so that each date is valid in every month.
        const int y = 2000 + int(Rng()() % 100), mo = 1 + int(Rng()() % 12), d = 1 + int(Rng()() % 28),
                  h = int(Rng()() % 24), mi = int(Rng()() % 60), se = int(Rng()() % 60);
        std::snprintf(date, sizeof date, "%04d%02d%02d%02d%02d%02d", y, mo, d, h, mi, se);
        // The text has 26 digits: 16 from value, then two each for month, day, hour, minute and
        // second. Odd years add 12 to the month, so March 2025 gives 15 and March 2024 gives 03.
        std::snprintf(code, sizeof code, "%s%02d%02d%02d%02d%02d", value, mo + (y % 2 ? 12 : 0), d, h, mi, se);

        char ours[kOtcLength];
        ASSERT_EQ(GenerateOtc(id, value, date, ours), 30);
        Bytes packed(13);
        // Packs two digits into one byte, so the text "47" becomes 0x47 and 26 digits fill 13
        // bytes.
        for (int k = 0; k < 13; ++k) packed[k] = uint8_t((code[2 * k] - '0') * 16 + (code[2 * k + 1] - '0'));
        std::string field = std::string(id) + std::string(10 - idLength, ' ');
        // The key is characters 2 to 9 of the space-filled field, so the first two never reach it.
        // An id of "ABC" gives "C" and seven spaces.
        Bytes key(field.begin() + 2, field.end());
        Bytes x = OsslCipher("DES-ECB", true, false, key, nullptr, Bytes(packed.begin(), packed.begin() + 8));
        // The second block overlaps the first: the last three bytes of its ciphertext, then packed
        // bytes 8 to 12, make eight again.
        Bytes second(x.begin() + 5, x.end());
        second.insert(second.end(), packed.begin() + 8, packed.end());
        Bytes y2 = OsslCipher("DES-ECB", true, false, key, nullptr, second);
        // Five bytes of the first ciphertext and all eight of the second give 13 bytes, or 26 hex
        // characters.
        Bytes result(x.begin(), x.begin() + 5);
        result.insert(result.end(), y2.begin(), y2.end());
        char hex[27];
        for (int k = 0; k < 13; ++k) std::snprintf(hex + 2 * k, 3, "%02X", result[k]);
        // The minute and second digits, at 22 to 25 of the text, follow in clear and bring the
        // code to 30 characters.
        ASSERT_EQ(std::string(ours, 30), std::string(hex) + std::string(code + 22, 4)) << id << " " << date;
    }
}

}  // namespace

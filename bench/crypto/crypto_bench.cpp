// Throughput of the library's ciphers, digests and RSA against OpenSSL's
// libcrypto, in one run and on the same buffers, printed as ratios.
//
// OpenSSL picks its hardware paths (AES-NI, SHA-NI, AVX2) from
// OPENSSL_ia32cap when it loads, so the masked figures come from child runs
// of this program with that variable set; they measure OpenSSL only.
//
//   olvex_bench_crypto [seconds per measurement, default 0.25] [name filter]
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rsa.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "crypto/aes.h"
#include "crypto/des.h"
#include "crypto/rsa.h"
#include "crypto/seed.h"
#include "crypto/sha.h"

using namespace ox;

namespace {

using Clock = std::chrono::steady_clock;
// Set from the command line in main and handed on to the child runs, so that both measure for the
// same time.
double gSeconds = 0.25;

// Best rate of five runs of at least gSeconds each, in calls per second.
double Rate(const std::function<void()>& call) {
    // The clock is read once per batch, which keeps its cost out of short calls. At 0.25 s the
    // limit is 25 ms: a call of 10 us doubles up to a batch of 4096, about 41 ms, and a run then
    // takes 7 batches, about 0.29 s.
    size_t batch = 1;
    for (;;) {  // find a batch that takes about a tenth of a run
        auto t0 = Clock::now();
        for (size_t i = 0; i < batch; ++i) call();
        double s = std::chrono::duration<double>(Clock::now() - t0).count();
        if (s > gSeconds / 10) break;
        batch *= 2;
    }
    // Other load on the machine can only slow a run down, so the fastest run is the nearest to the
    // true cost.
    double best = 0;
    for (int run = 0; run < 5; ++run) {
        size_t calls = 0;
        auto t0 = Clock::now();
        double s = 0;
        do {
            for (size_t i = 0; i < batch; ++i) call();
            calls += batch;
            s = std::chrono::duration<double>(Clock::now() - t0).count();
        } while (s < gSeconds);
        best = std::max(best, double(calls) / s);
    }
    return best;
}

// Fills a buffer from a linear congruential generator, so the same size and seed give the same
// bytes in the parent and in the child runs. The top byte of the state is taken because the low
// bits of such a generator repeat after short periods.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> b(n);
    uint32_t x = 0x12345678u ^ seed;
    for (auto& v : b) {
        x = x * 1664525u + 1013904223u;
        v = uint8_t(x >> 24);
    }
    return b;
}

// One key for all the ciphers: AES-256 uses the 32 bytes, SEED the first 16 and DES the first 8.
// The RSA rows also take their plaintext from it.
const std::vector<uint8_t> kKey32 = Pattern(32, 1);
const uint8_t kZeroIv[16] = {};

// ---- OpenSSL sides -------------------------------------------------------

struct OsslCipher {
    EVP_CIPHER* cipher;
    EVP_CIPHER_CTX* ctx;
    // When false, the input must be a whole number of cipher blocks.
    bool pad;
    OsslCipher(const char* name, bool padding)
        : cipher(EVP_CIPHER_fetch(nullptr, name, nullptr)), ctx(EVP_CIPHER_CTX_new()), pad(padding) {
        // SEED and single DES live in OpenSSL's legacy provider, so the providers must be loaded
        // before an object of this type is made.
        if (cipher == nullptr) {
            std::fprintf(stderr, "OpenSSL has no %s\n", name);
            std::exit(1);
        }
    }
    ~OsslCipher() {
        EVP_CIPHER_CTX_free(ctx);
        EVP_CIPHER_free(cipher);
    }
    // One whole message, key set up per message as the library does.
    void Run(bool encrypt, const uint8_t* in, size_t n, uint8_t* out) {
        // The final call writes behind what the update wrote, so out needs room for a padding
        // block. Encrypting 4096 bytes with padding gives 4096 from the update and 16 from the
        // final call, 4112 in all; without padding the final call adds nothing.
        int a = 0, b = 0;
        EVP_CipherInit_ex2(ctx, cipher, kKey32.data(), kZeroIv, encrypt ? 1 : 0, nullptr);
        EVP_CIPHER_CTX_set_padding(ctx, pad ? 1 : 0);
        EVP_CipherUpdate(ctx, out, &a, in, int(n));
        EVP_CipherFinal_ex(ctx, out + a, &b);
    }
};

void OsslDigest(const EVP_MD* md, const uint8_t* in, size_t n, uint8_t* out) {
    unsigned len = 0;
    EVP_Digest(in, n, out, &len, md, nullptr);
}

// ---- The measured pairs --------------------------------------------------

struct Row {
    std::string name;  // also the key between parent and child runs
    double bytes;      // per call; 0 for operations per second
    // Both callables do one call's worth of the same operation, so their rates divide directly
    // into the printed ratio.
    std::function<void()> ours, theirs;
    bool masked;       // also measured against masked OpenSSL
    // The lowest ratio aimed for, 0 for none. It is only printed; a row below it does not change
    // the exit code.
    double target;
};

// Both sizes are multiples of 16 and of 8, as the unpadded AES and DES rows need. 4096 is also the
// largest size the library's own AES call is given.
const size_t kSizes[] = {4096, 1 << 20};

// A size added to kSizes needs its own text here, because the names tie the child's figures to the
// parent's rows.
std::string SizeName(size_t n) { return n == 4096 ? "4 KiB" : "1 MiB"; }

// The 64 spare bytes hold the padding block that SEED adds. The decryption rows read their
// ciphertext from back, so the timed calls write to out and leave back alone.
struct Buffers {
    std::vector<uint8_t> in, out, back;
    explicit Buffers(size_t n) : in(Pattern(n, 7)), out(n + 64), back(n + 64) {}
};

// The callables in the rows keep these pointers, so the buffers must stay in place until the last
// measurement.
std::map<size_t, Buffers*> gBuf;

// The same key pairs in two forms: OpenSSL's objects with ready contexts, and the library's
// structs filled from them. Both sides therefore compute with the same numbers.
struct RsaKeys {
    EVP_PKEY* k1024 = nullptr;
    EVP_PKEY* k2048 = nullptr;
    EVP_PKEY_CTX* enc1024 = nullptr;
    EVP_PKEY_CTX* dec1024 = nullptr;
    EVP_PKEY_CTX* enc2048 = nullptr;
    RsaPublicKey pub{};
    RsaPrivateKey priv{};
    RsaPublicKey2048 pub2048{};
    RandomPool pool{};
    std::vector<uint8_t> c1024;
    uint8_t pad[256];
};

// Copies one number of the key into a fixed-width big-endian field with leading zeros. A public
// exponent of 65537 in 128 bytes becomes 125 zero bytes followed by 01 00 01. The null start value
// lets OpenSSL allocate the number, which is then wiped and freed here.
void Field(EVP_PKEY* k, const char* param, uint8_t* out, size_t width) {
    BIGNUM* bn = nullptr;
    EVP_PKEY_get_bn_param(k, param, &bn);
    BN_bn2binpad(bn, out, int(width));
    BN_clear_free(bn);
}

// The context is set up once and reused, so the OpenSSL side of the RSA rows times the operation
// without its setup. The padding can be chosen only after the init call.
EVP_PKEY_CTX* PkeyCtx(EVP_PKEY* k, bool encrypt) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_pkey(nullptr, k, nullptr);
    if (encrypt)
        EVP_PKEY_encrypt_init(ctx);
    else
        EVP_PKEY_decrypt_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    return ctx;
}

RsaKeys* MakeRsa() {
    auto* r = new RsaKeys;
    r->k1024 = EVP_RSA_gen(1024);
    r->k2048 = EVP_RSA_gen(2048);
    r->enc1024 = PkeyCtx(r->k1024, true);
    r->dec1024 = PkeyCtx(r->k1024, false);
    r->enc2048 = PkeyCtx(r->k2048, true);
    // Widths follow the key size: 1024 bits are 128 bytes, and the primes and the values used with
    // them take half, 64 bytes.
    RsaPrivateKey& p = r->priv;
    p.bits = 1024;
    Field(r->k1024, OSSL_PKEY_PARAM_RSA_N, p.modulus, 128);
    Field(r->k1024, OSSL_PKEY_PARAM_RSA_E, p.publicExponent, 128);
    Field(r->k1024, OSSL_PKEY_PARAM_RSA_D, p.exponent, 128);
    Field(r->k1024, OSSL_PKEY_PARAM_RSA_FACTOR1, p.prime[0], 64);
    Field(r->k1024, OSSL_PKEY_PARAM_RSA_FACTOR2, p.prime[1], 64);
    Field(r->k1024, OSSL_PKEY_PARAM_RSA_EXPONENT1, p.primeExponent[0], 64);
    Field(r->k1024, OSSL_PKEY_PARAM_RSA_EXPONENT2, p.primeExponent[1], 64);
    Field(r->k1024, OSSL_PKEY_PARAM_RSA_COEFFICIENT1, p.coefficient, 64);
    r->pub.bits = 1024;
    std::memcpy(r->pub.modulus, p.modulus, 128);
    std::memcpy(r->pub.exponent, p.publicExponent, 128);
    r->pub2048.bits = 2048;
    Field(r->k2048, OSSL_PKEY_PARAM_RSA_N, r->pub2048.modulus, 256);
    Field(r->k2048, OSSL_PKEY_PARAM_RSA_E, r->pub2048.exponent, 256);
    // Seeded once here, so seeding is not part of the timed encryption.
    RandomPoolSeed(&r->pool);
    // PKCS#1 encryption padding must hold no zero byte, since a zero marks its end. The values run
    // from 1 to 255 and start again at 1 for the last index, 255.
    for (auto& b : r->pad) b = uint8_t(1 + (&b - r->pad) % 255);
    // One 16-byte session key, as the approval exchange wraps it.
    r->c1024.resize(128);
    // On entry n is the room in the output buffer, on return the length written.
    size_t n = 128;
    EVP_PKEY_encrypt(r->enc1024, r->c1024.data(), &n, kKey32.data(), 16);
    return r;
}

// Builds the rows in print order. The child leaves after the symmetric rows: no RSA row is masked,
// and generating the keys would only cost time.
std::vector<Row> Rows(bool opensslOnly) {
    std::vector<Row> rows;
    // Static, so that the callables can use them after this function has returned.
    static OsslCipher seedEnc("SEED-CBC", true), seedDec("SEED-CBC", true);
    static OsslCipher aesEnc("AES-256-CBC", false), aesDec("AES-256-CBC", false);
    static OsslCipher desEcb("DES-ECB", false);
    for (size_t size : kSizes) {
        Buffers* b = gBuf[size] = new Buffers(size);
        const std::string sz = SizeName(size);
        const double bytes = double(size);
        // SEED-CBC with its padding, key schedule per message on both sides.
        int32_t made = 0;  // a ciphertext for the decryption rows
        // Made once, outside the timed calls, and decrypted by both sides. The padding makes it
        // size + 16 bytes long, 4112 for 4096, which is the length the decryption rows pass.
        SeedCbcEncrypt(kKey32.data(), b->in.data(), int32_t(size), b->back.data(), &made);
        rows.push_back({"SEED-CBC encrypt " + sz, bytes,
                        [b, size] {
                            int32_t n;
                            SeedCbcEncrypt(kKey32.data(), b->in.data(), int32_t(size), b->out.data(), &n);
                        },
                        [b, size] { seedEnc.Run(true, b->in.data(), size, b->out.data()); }, false, 1.0});
        rows.push_back({"SEED-CBC decrypt " + sz, bytes,
                        [b, size] {
                            int32_t n;
                            SeedCbcDecrypt(kKey32.data(), b->back.data(), int32_t(size + 16), b->out.data(), &n);
                        },
                        [b, size] { seedDec.Run(false, b->back.data(), size + 16, b->out.data()); }, false,
                        1.0});
        // AES-256-CBC: the 4 KiB form is the library's own call; 1 MiB uses
        // the same block chaining without its 4096-byte limit.
        for (bool encrypt : {true, false}) {
            OsslCipher* ossl = encrypt ? &aesEnc : &aesDec;
            // The decryption rows feed the plain pattern instead of a ciphertext; with no padding
            // to check, any whole number of blocks decrypts.
            rows.push_back({std::string("AES-256-CBC ") + (encrypt ? "encrypt " : "decrypt ") + sz, bytes,
                            [b, size, encrypt] {
                                if (size <= 4096) {
                                    (encrypt ? Aes256CbcEncrypt : Aes256CbcDecrypt)(
                                        kKey32.data(), b->in.data(), int32_t(size), b->out.data());
                                    return;
                                }
                                // The key schedule and the IV are set up inside the call, as
                                // OsslCipher::Run does for each message. 1 MiB is 65536 blocks of
                                // 16 bytes.
                                Aes256Key k;
                                uint8_t iv[16] = {};
                                (encrypt ? Aes256SetEncryptKey : Aes256SetDecryptKey)(kKey32.data(), &k);
                                (encrypt ? AesCbcEncryptBlocks : AesCbcDecryptBlocks)(
                                    &k, iv, b->in.data(), b->out.data(), size / 16);
                            },
                            [b, size, encrypt, ossl] { ossl->Run(encrypt, b->in.data(), size, b->out.data()); },
                            true, 0.6});
        }
        rows.push_back({"DES-ECB encrypt " + sz, bytes,
                        [b, size] {
                            // One key schedule per message, then 512 blocks of 8 bytes for 4 KiB.
                            DesKey k;
                            DesSetKey(kKey32.data(), kDesEncrypt, &k);
                            DesCryptBlocks(&k, b->in.data(), b->out.data(), size / 8);
                        },
                        [b, size] { desEcb.Run(true, b->in.data(), size, b->out.data()); }, false, 1.0});
        rows.push_back({"SHA-256 " + sz, bytes,
                        [b, size] { Sha256Digest(b->in.data(), size, b->out.data()); },
                        [b, size] { OsslDigest(EVP_sha256(), b->in.data(), size, b->out.data()); }, true,
                        0.6});
        rows.push_back({"SHA-512 " + sz, bytes,
                        [b, size] { Sha512Digest(b->in.data(), size, b->out.data()); },
                        [b, size] { OsslDigest(EVP_sha512(), b->in.data(), size, b->out.data()); }, true,
                        0.6});
    }
    // DesCryptBlock as the sign data calls it: key schedule per block.
    Buffers* small = gBuf[4096];
    // Here the library sets up the key 512 times for 4 KiB and OpenSSL once. The ratio shows what
    // the schedule per block costs, so the row has no target.
    rows.push_back({"DES DesCryptBlock (key per block) 4 KiB", 4096,
                    [small] {
                        for (size_t off = 0; off < 4096; off += 8)
                            DesCryptBlock(1, small->in.data() + off, kKey32.data(), small->out.data() + off);
                    },
                    [small] { desEcb.Run(true, small->in.data(), 4096, small->out.data()); }, false, 0});
    if (opensslOnly) return rows;
    RsaKeys* r = MakeRsa();
    rows.push_back({"RSA-1024 public (encrypt 16 bytes)", 0,
                    [r] {
                        uint8_t out[128];
                        int32_t n;
                        RsaEncryptPublic(out, &n, kKey32.data(), 16, &r->pub, &r->pool);
                    },
                    [r] {
                        uint8_t out[128];
                        size_t n = 128;
                        EVP_PKEY_encrypt(r->enc1024, out, &n, kKey32.data(), 16);
                    },
                    false, 0.5});
    // Both sides decrypt the same ciphertext, which OpenSSL made in MakeRsa.
    rows.push_back({"RSA-1024 private CRT (decrypt)", 0,
                    [r] {
                        uint8_t out[128];
                        int32_t n;
                        RsaDecryptPrivate(out, &n, r->c1024.data(), 128, &r->priv);
                    },
                    [r] {
                        uint8_t out[128];
                        size_t n = 128;
                        EVP_PKEY_decrypt(r->dec1024, out, &n, r->c1024.data(), 128);
                    },
                    false, 0.3});
    // The library gets ready-made padding bytes here, while OpenSSL draws random ones for each
    // encryption.
    rows.push_back({"RSA-2048 public (encrypt 32 bytes)", 0,
                    [r] {
                        uint8_t out[256];
                        int32_t n;
                        RsaEncryptPublic2048(out, &n, kKey32.data(), 32, &r->pub2048, r->pad);
                    },
                    [r] {
                        uint8_t out[256];
                        size_t n = 256;
                        EVP_PKEY_encrypt(r->enc2048, out, &n, kKey32.data(), 32);
                    },
                    false, 0.5});
    return rows;
}

// MB means 1e6 bytes: 100,000 calls per second of 4096 bytes print as 409.6 MB/s.
std::string Fmt(double rate, double bytes) {
    char s[32];
    if (bytes > 0)
        std::snprintf(s, sizeof s, "%8.1f MB/s", rate * bytes / 1e6);
    else
        std::snprintf(s, sizeof s, "%8.0f op/s", rate);
    return s;
}

// Masked OpenSSL figures from a child run: "name<TAB>rate" lines.
std::map<std::string, double> Child(const char* self, const char* mask) {
    std::map<std::string, double> out;
    // The child inherits the mask from the environment. It is removed once the child has started,
    // so it does not carry over into later ones. This process is unaffected, having loaded OpenSSL
    // before.
    setenv("OPENSSL_ia32cap", mask, 1);
    std::string cmd = std::string("'") + self + "' --openssl-only " + std::to_string(gSeconds);
    FILE* p = popen(cmd.c_str(), "r");
    unsetenv("OPENSSL_ia32cap");
    // An empty map leaves the masked columns blank, and the unmasked comparison still runs.
    if (p == nullptr) return out;
    char line[256];
    while (std::fgets(line, sizeof line, p) != nullptr) {
        char* tab = std::strchr(line, '\t');
        if (tab == nullptr) continue;
        *tab = '\0';
        out[line] = std::atof(tab + 1);
    }
    // Waits for the child to end, so no child competes with the measurements made here afterwards.
    pclose(p);
    return out;
}

// AES-NI and SHA-NI off; and every SIMD extension off (OpenSSL's integer
// code paths, the nearest to portable C).
constexpr char kMaskNoCryptoInsns[] = "~0x200000000000000:~0x20000000";
constexpr char kMaskIntegerOnly[] = "~0x72581a0200000000:0";

}  // namespace

int main(int argc, char** argv) {
    bool opensslOnly = argc > 1 && std::strcmp(argv[1], "--openssl-only") == 0;
    // In a child run the option takes the first place, so the seconds move to the second.
    int secondsArg = opensslOnly ? 2 : 1;
    if (argc > secondsArg) gSeconds = std::atof(argv[secondsArg]);
    // Text that is not a number reads as 0 and falls back to the default, as a negative value
    // does.
    if (gSeconds <= 0) gSeconds = 0.25;
    const char* filter = !opensslOnly && argc > 2 ? argv[2] : "";
    // Loading a provider explicitly turns off OpenSSL's automatic loading of the default one, so
    // both are named. This must come before Rows, which fetches the ciphers.
    OSSL_PROVIDER_load(nullptr, "legacy");
    OSSL_PROVIDER_load(nullptr, "default");
    std::vector<Row> rows = Rows(opensslOnly);
    // The parent parses this output, so a child prints nothing but the name and rate lines for the
    // masked rows.
    if (opensslOnly) {
        for (const Row& r : rows)
            if (r.masked) std::printf("%s\t%.3f\n", r.name.c_str(), Rate(r.theirs));
        return 0;
    }
    // The shell of popen would read /proc/self/exe as itself.
    char self[4096];
    // readlink does not terminate the text, so one byte is kept back for the zero added below.
    ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) {
        std::fprintf(stderr, "cannot find this program's path\n");
        return 1;
    }
    self[len] = '\0';
    std::map<std::string, double> noInsns, integer;
    bool anyMasked = false;
    // The children are worth starting only if a masked row passes the filter, as they measure all
    // 8 masked rows whatever the filter says. With five runs of 0.25 s per row, that is at least
    // 10 s for each child.
    for (const Row& r : rows) anyMasked |= r.masked && r.name.find(filter) != std::string::npos;
    if (anyMasked) {
        noInsns = Child(self, kMaskNoCryptoInsns);
        integer = Child(self, kMaskIntegerOnly);
    }
    std::printf("olvexcomm against %s, best of 5 x %.2f s; ratio = ours / OpenSSL\n",
                OpenSSL_version(OPENSSL_VERSION), gSeconds);
    std::printf("masked A: OPENSSL_ia32cap=%s (no AES-NI, no SHA-NI)\n", kMaskNoCryptoInsns);
    std::printf("masked B: OPENSSL_ia32cap=%s (no SIMD extensions)\n\n", kMaskIntegerOnly);
    std::printf("%-40s %14s %14s %6s %6s %6s %7s\n", "operation", "olvexcomm", "OpenSSL", "ratio",
                "vs A", "vs B", "target");
    for (const Row& r : rows) {
        if (r.name.find(filter) == std::string::npos) continue;
        double ours = 0, theirs = 0;
        // Alternate the two sides so that both meet the same machine load.
        for (int i = 0; i < 2; ++i) {
            ours = std::max(ours, Rate(r.ours));
            theirs = std::max(theirs, Rate(r.theirs));
        }
        std::string a = "", b = "";
        char buf[16];
        // The count check comes first because indexing a missing name would insert a rate of 0 and
        // divide by it.
        if (r.masked && noInsns.count(r.name)) {
            std::snprintf(buf, sizeof buf, "%6.2f", ours / noInsns[r.name]);
            a = buf;
        }
        if (r.masked && integer.count(r.name)) {
            std::snprintf(buf, sizeof buf, "%6.2f", ours / integer[r.name]);
            b = buf;
        }
        char target[16] = "";
        // The A marks targets meant for the "vs A" column, such as ">=0.6 A"; the others apply to
        // the plain ratio.
        if (r.target > 0) std::snprintf(target, sizeof target, ">=%.1f%s", r.target, r.masked ? " A" : "");
        std::printf("%-40s %14s %14s %6.2f %6s %6s %7s\n", r.name.c_str(), Fmt(ours, r.bytes).c_str(),
                    Fmt(theirs, r.bytes).c_str(), ours / theirs, a.c_str(), b.c_str(), target);
        // A row takes seconds to measure, so it is flushed to show up at once even when the output
        // goes to a pipe.
        std::fflush(stdout);
    }
    return 0;
}

// Known-answer vectors of the published standards, as data tables.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "crypto/aes.h"
#include "crypto/des.h"
#include "crypto/hight.h"
#include "crypto/md5.h"
#include "crypto/seed.h"
#include "crypto/sha.h"
#include "hexbytes.h"

using namespace ox;
using olvextest::Bytes;
using olvextest::FromHex;
using olvextest::ToHex;

namespace {

// The three strings are compared as text with what ToHex returns, so the hex digits in a table
// must be in the letter case ToHex writes. The key and plain columns go through FromHex first.
struct BlockVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// RFC 4269, appendix B.
const BlockVector kSeedVectors[] = {
    {"00000000000000000000000000000000", "000102030405060708090a0b0c0d0e0f",
     "5ebac6e0054e166819aff1cc6d346cdb"},
    {"000102030405060708090a0b0c0d0e0f", "00000000000000000000000000000000",
     "c11f22f20140505084483597e4370f43"},
    {"4706480851e61be85d74bfb3fd956185", "83a2f8a288641fb9a4e9a5cc2f131c7d",
     "ee54d13ebcae706d226bc3142cd40d4a"},
    {"28dbc3bc49ffd87dcfa509b11d422be7", "b41e6be2eba84a148e2eed84593c5ec7",
     "9b9b7bfcd1813cb95d0b3618f40f5122"},
};

// Checks the key schedule and both block directions against the table. Decryption is given the
// block just computed, not the table's ciphertext, so a wrong encryption normally shows up in both
// checks. EXPECT lets the remaining rows run after a failure.
TEST(SeedVectors, BlockBothWays) {
    for (const auto& v : kSeedVectors) {
        Bytes key = FromHex(v.key), plain = FromHex(v.plain);
        // SEED has 16 rounds with two 32-bit subkeys each, hence 32 words. One schedule serves
        // both directions here.
        uint32_t rk[32];
        SeedKeySchedule(key.data(), rk);
        uint8_t out[16], back[16];
        SeedEncryptBlock(rk, plain.data(), out);
        EXPECT_EQ(ToHex(out, 16), v.cipher) << v.key;
        SeedDecryptBlock(rk, out, back);
        EXPECT_EQ(ToHex(back, 16), v.plain) << v.key;
    }
}

// Starts from the table's ciphertext and takes the raw key instead of a schedule, so the decrypt
// path is tested without relying on SeedEncryptBlock.
TEST(SeedVectors, EcbDecryptOfTheVectors) {
    for (const auto& v : kSeedVectors) {
        Bytes key = FromHex(v.key), cipher = FromHex(v.cipher);
        uint8_t out[16];
        // Starts at a value no decryption could give, so the later check for 16 shows that the
        // call really stored the length.
        int32_t n = -1;
        // ASSERT, because out is uninitialised and must not be read if the call fails.
        ASSERT_EQ(SeedEcbDecrypt(key.data(), cipher.data(), 16, out, &n), 0);
        EXPECT_EQ(n, 16);
        EXPECT_EQ(ToHex(out, 16), v.plain);
    }
}

// FIPS 197 appendix C.3 (one block) and SP 800-38A F.2.5 (CBC, four blocks).
TEST(AesVectors, Fips197Block) {
    Bytes key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    Bytes plain = FromHex("00112233445566778899aabbccddeeff");
    // AES is given a separate schedule for each direction; using enc for decryption would not give
    // the plaintext back.
    Aes256Key enc, dec;
    Aes256SetEncryptKey(key.data(), &enc);
    Aes256SetDecryptKey(key.data(), &dec);
    uint8_t out[16], back[16];
    AesEncryptBlock(&enc, plain.data(), out);
    EXPECT_EQ(ToHex(out, 16), "8ea2b7ca516745bfeafc49904b496089");
    AesDecryptBlock(&dec, out, back);
    EXPECT_EQ(ToHex(back, 16), "00112233445566778899aabbccddeeff");
    // With a zero IV one-block CBC is the block cipher itself.
    uint8_t cbc[16];
    // The return value is the number of bytes written. 16 bytes in must give 16 out, with no block
    // of padding added, and cbc has room for no more than that.
    EXPECT_EQ(Aes256CbcEncrypt(key.data(), plain.data(), 16, cbc), 16);
    EXPECT_EQ(ToHex(cbc, 16), "8ea2b7ca516745bfeafc49904b496089");
}

// Chains four blocks through an explicit IV, so an error in carrying one ciphertext block into the
// next shows from the second block on, which the one-block test can't reveal.
TEST(AesVectors, Sp80038aCbc) {
    Bytes key = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    Bytes plain = FromHex(
        "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
        "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::string cipher =
        "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
        "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";
    Aes256Key enc, dec;
    Aes256SetEncryptKey(key.data(), &enc);
    Aes256SetDecryptKey(key.data(), &dec);
    Bytes iv = FromHex("000102030405060708090a0b0c0d0e0f");
    uint8_t out[64], back[64];
    // The last argument counts blocks, not bytes: 4 blocks of 16 fill the 64 bytes of out.
    AesCbcEncryptBlocks(&enc, iv.data(), plain.data(), out, 4);
    EXPECT_EQ(ToHex(out, 64), cipher);
    // The IV is set afresh because decryption must start from the same vector as encryption did,
    // whatever the first call left in the buffer. A different IV would spoil the first plaintext
    // block.
    iv = FromHex("000102030405060708090a0b0c0d0e0f");
    AesCbcDecryptBlocks(&dec, iv.data(), out, back, 4);
    EXPECT_EQ(ToHex(back, 64), ToHex(plain));
}

// FIPS 46-3 worked example and SP 800-17 variable plaintext / key tables.
TEST(DesVectors, KnownAnswers) {
    // The first two rows use ordinary keys and data. The other five set a single bit, either in
    // the plaintext or, parity bits aside, in the key, so a misplaced entry in a permutation shows
    // up as one failing row.
    const BlockVector kDes[] = {
        {"133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
        {"0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
        {"0101010101010101", "8000000000000000", "95f8a5e5dd31d900"},
        {"0101010101010101", "4000000000000000", "dd7f121ca5015619"},
        {"0101010101010101", "2000000000000000", "2e8653104f3834ea"},
        {"8001010101010101", "0000000000000000", "95a8d72813daa94d"},
        {"4001010101010101", "0000000000000000", "0eec1487dd8c26d5"},
    };
    for (const auto& v : kDes) {
        Bytes key = FromHex(v.key), plain = FromHex(v.plain);
        uint8_t out[8], back[8];
        // The first argument picks the direction: 1 encrypts and 0 decrypts. The input comes
        // before the key and the output last.
        DesCryptBlock(1, plain.data(), key.data(), out);
        EXPECT_EQ(ToHex(out, 8), v.cipher) << v.key << " " << v.plain;
        DesCryptBlock(0, out, key.data(), back);
        EXPECT_EQ(ToHex(back, 8), v.plain);
        // Parity bits take no part.
        Bytes flipped = key;
        // DES keeps parity in the lowest bit of each key byte, so XOR with 1 changes just that
        // bit: 0x13 becomes 0x12 and 0x34 becomes 0x35. The ciphertext must stay the same.
        for (auto& b : flipped) b ^= 1;
        DesCryptBlock(1, plain.data(), flipped.data(), out);
        EXPECT_EQ(ToHex(out, 8), v.cipher);
    }
}

// The message is a std::string because some rows are built at run time by Repeat, and because its
// size is handed to the digest functions along with the data.
struct DigestVector {
    std::string message;
    const char* digest;
};

// Returns s written times over, and an empty string for zero times. Repeat("1234567890", 8) gives
// 80 characters.
std::string Repeat(const std::string& s, size_t times) {
    std::string r;
    for (size_t i = 0; i < times; ++i) r += s;
    return r;
}

// FIPS 180-4 examples and the NIST long message (a million 'a').
TEST(ShaVectors, Sha256) {
    // The 56-byte message is a boundary case: with the 0x80 byte and the 8-byte length it needs 65
    // bytes, one more than a 64-byte block, so the padding spills into a second block.
    const DigestVector kVectors[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {Repeat("a", 1000000), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const auto& v : kVectors) {
        uint8_t out[32];
        EXPECT_EQ(Sha256Digest(v.message.data(), v.message.size(), out), 1);
        // The failure text gives the message size, since the longest message has a million
        // characters.
        EXPECT_EQ(ToHex(out, 32), v.digest) << v.message.size();
        // The same message fed in uneven pieces.
        Sha256Context ctx;
        Sha256Init(&ctx);
        // The pieces grow as 1, 4, 13, 40, 121 and so on, so they start and end at odd places
        // within the 64-byte blocks. The 56-byte message is fed as 1, 4, 13 and 38. std::min cuts
        // the last piece to what is left, after which off reaches or passes the size and the loop
        // ends. For the empty message Update is never called, so Init followed directly by Final
        // must also give the right digest.
        for (size_t off = 0, step = 1; off < v.message.size(); off += step, step = step * 3 + 1)
            Sha256Update(&ctx, v.message.data() + off, std::min(step, v.message.size() - off));
        Sha256Final(&ctx, out);
        EXPECT_EQ(ToHex(out, 32), v.digest) << v.message.size();
    }
}

TEST(ShaVectors, Sha512) {
    // Here the boundary message is 112 bytes long: with the 0x80 byte and the 16-byte length it
    // needs 129 bytes, one more than SHA-512's 128-byte block.
    const DigestVector kVectors[] = {
        {"",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877"
         "eec2f63b931bd47417a81a538327af927da3e"},
        {"abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3f"
         "eebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnop"
         "qrsmnopqrstnopqrstu",
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b"
         "5433ac7d329eeb6dd26545e96e55b874be909"},
        {Repeat("a", 1000000),
         "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce57"
         "7c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    };
    for (const auto& v : kVectors) {
        uint8_t out[64];
        Sha512Digest(v.message.data(), v.message.size(), out);
        EXPECT_EQ(ToHex(out, 64), v.digest) << v.message.size();
        Sha512Context ctx;
        Sha512Init(&ctx);
        // Same growing pieces as for SHA-256; the 112-byte message is split into 1, 4, 13, 40 and
        // 54.
        for (size_t off = 0, step = 1; off < v.message.size(); off += step, step = step * 3 + 1)
            Sha512Update(&ctx, v.message.data() + off, std::min(step, v.message.size() - off));
        Sha512Final(&ctx, out);
        EXPECT_EQ(ToHex(out, 64), v.digest) << v.message.size();
    }
}

// RFC 1321, appendix A.5.
TEST(Md5Vectors, TestSuite) {
    // The 62-character message leaves no room for the 8-byte length in its 64-byte block, and the
    // 80-character one fills a block before the padding starts, so both go through a second block.
    const DigestVector kVectors[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {Repeat("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& v : kVectors) {
        uint8_t out[16];
        Md5Digest(v.message.data(), v.message.size(), out);
        EXPECT_EQ(ToHex(out, 16), v.digest) << v.message;
    }
}

// The HIGHT file: "array" rows are in the library's byte order; "printed"
// rows must agree with them once every byte string is reversed.
const char kHightText[] =
#include "hight_vectors.inc"
    ;

// Builds a new buffer from the reverse iterators; the caller's bytes change only if the result is
// assigned back.
Bytes Reversed(Bytes b) { return Bytes(b.rbegin(), b.rend()); }

TEST(HightVectors, FileRowsBothWays) {
    std::istringstream lines(kHightText);
    std::string line;
    int arrays = 0, printed = 0;
    while (std::getline(lines, line)) {
        std::istringstream row(line);
        std::string kind, key, plain, cipher;
        // Skips a line that has fewer than four words or starts with some other word, which lets
        // the file hold headings, notes and blank lines.
        if (!(row >> kind >> key >> plain >> cipher) || (kind != "array" && kind != "printed"))
            continue;
        Bytes k = FromHex(key), p = FromHex(plain), c = FromHex(cipher);
        if (kind == "printed") {
            // Key, plaintext and ciphertext must all be turned round together; reversing only some
            // of them would no longer describe the same encryption.
            k = Reversed(k);
            p = Reversed(p);
            c = Reversed(c);
            ++printed;
        } else {
            ++arrays;
        }
        HightKey hk;
        HightSetKey(k.data(), &hk);
        uint8_t out[8], back[8];
        HightEncryptBlock(&hk, p.data(), out);
        EXPECT_EQ(ToHex(out, 8), ToHex(c)) << line;
        // Decrypts the file's ciphertext rather than out, so this check holds or fails
        // independently of the encryption above.
        HightDecryptBlock(&hk, c.data(), back);
        EXPECT_EQ(ToHex(back, 8), ToHex(p)) << line;
    }
    // Without these counts a misspelt row kind or an empty file would skip the loop body and the
    // test would pass having checked nothing. Adding a row to the file means raising the matching
    // count.
    EXPECT_EQ(arrays, 4);
    EXPECT_EQ(printed, 4);
}

}  // namespace

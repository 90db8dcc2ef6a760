// The host answers opened over their bytes alone, as the exchanges open
// them after the socket: what is delivered, and that a refused answer
// leaves the caller's buffer as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "approval/aes_envelope.h"
#include "approval/encrypted_exchange.h"
#include "crypto/aes.h"
#include "crypto/secure_session.h"
#include "crypto/seed.h"
#include "olvexcomm.h"

using namespace ox;

namespace {
const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

// Pads with zeros on the left: Digits(16, 6) gives "000016".
std::string Digits(int v, int width) {
    char t[16];
    std::snprintf(t, sizeof t, "%0*d", width, v);
    return t;
}
// Encrypts with SEED-CBC under kKey. Padding can add up to one block, hence the 16 spare bytes; n
// receives the real length.
std::string Sealed(const std::string& plain) {
    std::vector<uint8_t> c(plain.size() + 16);
    int32_t n = 0;
    SeedCbcEncrypt(kKey, reinterpret_cast<const uint8_t*>(plain.data()), static_cast<int32_t>(plain.size()), c.data(), &n);
    return std::string(reinterpret_cast<char*>(c.data()), static_cast<size_t>(n));
}
// The key comes from the seed digits alone, so the same digits must stand in the answer's header
// for the opener to derive it again.
std::string Aes(const std::string& seed, const std::string& body) {
    uint8_t key[kAesKeySize];
    DeriveAesKey(seed.data(), key);
    std::vector<uint8_t> c(body.size() + 16);
    int32_t n = Aes256CbcEncrypt(key, reinterpret_cast<const uint8_t*>(body.data()), static_cast<int32_t>(body.size()), c.data());
    return std::string(reinterpret_cast<char*>(c.data()), static_cast<size_t>(n));
}
const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
int32_t N(const std::string& s) { return static_cast<int32_t>(s.size()); }
}  // namespace

TEST(AnswerOpen, DeliversWhatTheHostSealedAndRefusesTheRestUntouched) {
    const std::string plain = "0012APPROVED-01";
    // The 15 plain bytes fill one 16-byte block once padded, so the count in front is 16: six
    // digits for the host, four for the gateway.
    const std::string host = Digits(16, 6) + Sealed(plain);
    const std::string pg = Digits(16, 4) + Sealed(plain);
    // Twelve header bytes: "Ea", the length L = 0013 and the six seed digits. The text is 13
    // characters and three spaces, one full block, so L tells where the answer ends.
    const std::string aes = "Ea" + Digits(13, 4) + "654321" + Aes("654321", "APPROVED-0001   ");
    // Both openers share one signature, so a single table drives them. The result is a byte count
    // or an error code, and delivered is what must stand at the start of the buffer.
    struct Case {
        const char* name;
        int32_t (*open)(const uint8_t*, const uint8_t*, int32_t, uint8_t*, int32_t);
        std::string wire;
        int32_t cap, result;
        std::string delivered;
    } cases[] = {
        {"host", OpenHostAnswer, host, 4096, N(plain), plain},
        {"host, count short of the bytes", OpenHostAnswer, host + "X", 4096, OLVEX_APPR_RECV_FAILED, ""},
        {"host, count over the bytes", OpenHostAnswer, host.substr(0, host.size() - 1), 4096, OLVEX_APPR_RECV_FAILED, ""},
        {"host, no room for the plaintext", OpenHostAnswer, host, N(plain) - 1, OLVEX_APPR_DECRYPT_FAILED, ""},
        {"gateway, its length in front", OpenPgAnswer, pg, 4096, 4 + N(plain), "0015" + plain},
        {"gateway, room for the length only", OpenPgAnswer, pg, 4, OLVEX_APPR_RECV_FAILED, ""},
    };
    for (const Case& c : cases) {
        // The buffer is exactly cap bytes of '#', so every byte the opener writes shows up in the
        // comparisons below.
        std::vector<uint8_t> out(static_cast<size_t>(c.cap), '#');
        EXPECT_EQ(c.open(kKey, U(c.wire), N(c.wire), out.data(), c.cap), c.result) << c.name;
        const std::string got(out.begin(), out.end());
        EXPECT_EQ(got.substr(0, c.delivered.size()), c.delivered) << c.name;
        // For a refused answer delivered is empty, so this demands that the whole buffer is still
        // '#'. For the gateway's success it checks what follows the 4 + 15 bytes.
        EXPECT_EQ(got.substr(c.delivered.size()), std::string(out.size() - c.delivered.size(), '#')) << c.name;
    }
    // The refused cases each break one condition: L = 40 exceeds the 16-byte body, a room of 12 is
    // less than 13, and 11 bytes are one short of the header.
    struct AesCase {
        const char* name;
        std::string wire;
        int32_t cap, result;
    } aesCases[] = {
        {"spaces fill the block: cut to L", aes, 4096, 13},
        {"L past the body", "Ea0040" + aes.substr(6), 4096, OLVEX_APPR_RECV_FAILED},
        {"L over the caller's room", aes, 12, OLVEX_APPR_RECV_FAILED},
        {"header cut short", aes.substr(0, 11), 4096, OLVEX_APPR_RECV_FAILED},
        {"zero fill", "Ea" + Digits(13, 4) + "654321" + Aes("654321", "APPROVED-0001"), 4096, OLVEX_APPR_DECRYPT_FAILED},
    };
    for (const AesCase& c : aesCases) {
        std::vector<uint8_t> out(static_cast<size_t>(c.cap), '#');
        EXPECT_EQ(OpenAesAnswer(U(c.wire), N(c.wire), out.data(), c.cap), c.result) << c.name;
        // On success only the first L bytes are compared, so what lies behind them is left open; a
        // refusal must leave everything as it was.
        if (c.result > 0) EXPECT_EQ(std::string(out.begin(), out.begin() + c.result), "APPROVED-0001") << c.name;
        else EXPECT_EQ(std::string(out.begin(), out.end()), std::string(out.size(), '#')) << c.name;
    }
}

TEST(AnswerOpen, SecureSessionAnswerMustMatchItsPrefix) {
    std::vector<uint8_t> c(48);
    int32_t n = 0;
    // 17 bytes are one more than a block, so the padded cipher text takes two blocks, 32 bytes.
    OX_SEED_Encrypt_CBC(kKey, U(std::string("CLEAR ANSWER TEXT")), 17, c.data(), &n);
    // The 32 filler bytes stand where the session header goes; with 32 bytes of cipher text the
    // body is 64 long and its prefix reads "000064".
    const std::string body = std::string(32, 'H') + std::string(reinterpret_cast<char*>(c.data()), static_cast<size_t>(n));
    const std::string good = Digits(N(body), 6) + body;
    // Two kinds of refusal are told apart: 0 when the prefix is no number or does not match the
    // bytes present, -9 when the count fits but the content cannot be opened.
    struct Case {
        const char* name;
        std::string wire;
        int32_t result;
    } cases[] = {
        {"sealed under the derived key", good, 17},
        {"prefix not a number", "00X064" + body, 0},
        {"prefix over the bytes", good.substr(0, good.size() - 1), 0},
        {"length below the header", "000031" + std::string(31, 'h'), -9},
        {"last block damaged", good.substr(0, good.size() - 1) + "\x7F", -9},
    };
    for (const Case& k : cases) {
        // The opener is given no capacity, so the buffer has the full session maximum.
        std::vector<uint8_t> out(kSessionCipherMax, '#');
        EXPECT_EQ(OpenSessionAnswer(kKey, U(k.wire), N(k.wire), out.data()), k.result) << k.name;
        const std::string got(out.begin(), out.end());
        if (k.result > 0) EXPECT_EQ(got.substr(0, 17), "CLEAR ANSWER TEXT") << k.name;
        // After a success the bytes behind the 17 delivered must be untouched, after a refusal the
        // whole buffer.
        EXPECT_EQ(got.substr(k.result > 0 ? 17 : 0), std::string(got.size() - (k.result > 0 ? 17 : 0), '#')) << k.name;
    }
}

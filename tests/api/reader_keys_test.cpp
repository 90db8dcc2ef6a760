// The reader's key and PIN-block decryption through the exports, with a key
// file, key blocks and reader data made by OpenSSL for each build tree and
// HIGHT ciphertext from a fixture.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "env.h"
#include "hexbytes.h"
#include "olvexcomm.h"
#include "reader_key_fixtures.inc"
#include "reader_session.h"
#include "scratch.h"

using namespace olvextest;

namespace {
// Under the fixture's HIGHT key: "1234567890" and six pad bytes of 0x06,
// CBC with a zero IV.
const char kHightCipher[] = "492BFB1AA4C9D7C6CA3AF6584387341A";

// Finds the section header first and then the first line after it that starts with the name. A
// section or name that isn't there gives an empty text.
std::string ValueOf(const std::string& file, const std::string& section, const std::string& name) {
    size_t s = file.find("[" + section + "]");
    if (s == std::string::npos) return "";
    size_t v = file.find("\n" + name + "=", s);
    if (v == std::string::npos) return "";
    // Steps over the newline, the name and the equals sign: for "maskKey" that is 7 + 2 = 9
    // characters.
    v += name.size() + 2;
    // The value ends at CR or LF, so both kinds of line end work. On a last line without one, the
    // count becomes very large and substr stops at the end of the text.
    return file.substr(v, file.find_first_of("\r\n", v) - v);
}

// The seed key of a session key: the session key XOR the mask key.
std::string SeedKeyOf(const std::string& sessionHex) {
    // Read from the same text that SetUp writes to the key file, so the test and the library work
    // with one mask.
    Bytes mask = FromHex(ValueOf(kReaderKeyFile, "reader", "maskKey"));
    Bytes key = FromHex(sessionHex);
    // XOR undoes itself: 5A with mask FF gives A5, and A5 with FF gives 5A again. The mask must be
    // at least as long as the key, because the key's length alone bounds the loop.
    for (size_t i = 0; i < key.size(); ++i) key[i] ^= mask[i];
    return ToHex(key);
}

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Moving on by one character counts overlapping matches too: "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
}  // namespace

// Needs no serial port: the functions under test work on text and a key file, which they find
// through OLVEXCOMM_KEYS. The fixture therefore swaps that variable and the log folder and puts
// both back afterwards.
class ReaderKeys : public testing::Test {
protected:
    void SetUp() override {
        const char* old = std::getenv("OLVEXCOMM_KEYS");
        // Kept apart from the text so that a variable that was not set can be told from one that
        // was set to nothing. Both are saved before the first assertion, as TearDown also runs
        // when SetUp fails.
        hadKeys_ = old != nullptr;
        // Copied, because the pointer from getenv may no longer be valid once the environment is
        // changed.
        if (hadKeys_) oldKeys_ = old;
        keyFile_ = Join(ScratchFolder(), "reader-fixture.keys");
        ASSERT_TRUE(WriteFile(keyFile_, kReaderKeyFile));
        SetEnv("OLVEXCOMM_KEYS", keyFile_.c_str());
        ASSERT_EQ(ReaderLogPath(ReaderLogFolder().c_str()), 0);
    }
    void TearDown() override {
        SetEnv("OLVEXCOMM_KEYS", hadKeys_ ? oldKeys_.c_str() : nullptr);
        ReaderLogPath(DefaultLogFolder().c_str());
    }
    // Open to the tests because one of them points the variable elsewhere and then back to this
    // file.
    std::string keyFile_;

private:
    bool hadKeys_ = false;
    std::string oldKeys_;
};

TEST_F(ReaderKeys, SeedKeysAreFreshMaskedSessionKeysWithoutTerminator) {
    char a[40], b[40];
    // Z is not a hex digit, so a place that was not written, or one written past the end, can be
    // told from key text.
    std::memset(a, 'Z', sizeof a);
    std::memset(b, 'Z', sizeof b);
    ASSERT_EQ(GetSeedKey(a), 0);
    ASSERT_EQ(GetSeedKey(b), 0);
    EXPECT_EQ(a[32], 'Z');  // exactly 32 characters
    // Built with an explicit length, since no NUL ends the 32 characters.
    std::string ka(a, 32), kb(b, 32);
    for (char c : ka) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << ka;
    EXPECT_NE(ka, kb);
    std::string mask = ValueOf(kReaderKeyFile, "reader", "maskKey");
    EXPECT_NE(ka, mask);  // masked, not the mask itself (R of zeros)
    EXPECT_EQ(GetSeedKey(nullptr), -87);
}

TEST_F(ReaderKeys, ReaderDataDecryptsUnderItsOwnSeedKeyOnly) {
    const std::string key1 = SeedKeyOf(kSessionKey1);
    const std::string key2 = SeedKeyOf(kSessionKey2);
    std::string lower = key1;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::string digits16 = "1234567890123456";
    // The clear text is 16 digits and 16 spaces, and the result holds the digits and 16 NULs: the
    // text is ended at its first space, and without a space the call gives -3. It reads 32
    // characters of seed key and 64 of data and ignores what follows; 31 gives -1 and 63 gives -2.
    struct Case {
        const char* name;
        std::string data, seedKey;
        int32_t result;
        std::string out;  // the 32 bytes written, when the result is 32
    } cases[] = {
        {"digits and spaces", kDigits16Spaces16, key1, 32, digits16 + std::string(16, '\0')},
        {"lower-case seed key", kDigits16Spaces16, lower, 32, digits16 + std::string(16, '\0')},
        {"only 64 characters read", std::string(kDigits16Spaces16) + "FFFF", key1 + "00", 32,
         digits16 + std::string(16, '\0')},
        {"no space", kDigits32, key1, -3, ""},
        {"seed key of 31", kDigits16Spaces16, key1.substr(0, 31), -1, ""},
        {"data of 63", std::string(kDigits16Spaces16).substr(0, 63), key1, -2, ""},
    };
    for (const Case& c : cases) {
        char out[40];
        std::memset(out, 'Z', sizeof out);
        EXPECT_EQ(SEEDDecryptData(c.data.c_str(), c.seedKey.c_str(), out), c.result) << c.name;
        if (c.result == 32) {
            EXPECT_EQ(std::string(out, 32), c.out) << c.name;
            EXPECT_EQ(out[32], 'Z') << c.name;  // no terminator
        }
    }
    // Another session's seed key gives other bytes, never the value.
    char out[40] = {};
    // The result is left unchecked, since what the wrong key makes of the data has no set form.
    // Only the bytes matter.
    SEEDDecryptData(kDigits16Spaces16, key2.c_str(), out);
    EXPECT_NE(std::string(out, 16), digits16);

    char buf[40];
    // A null seed key or null data gives the same result as one that is too short. Only a null
    // output buffer has a code of its own.
    EXPECT_EQ(SEEDDecryptData(kDigits16Spaces16, nullptr, buf), -1);
    EXPECT_EQ(SEEDDecryptData(nullptr, key1.c_str(), buf), -2);
    EXPECT_EQ(SEEDDecryptData(kDigits16Spaces16, key1.c_str(), nullptr), -87);
}

TEST_F(ReaderKeys, EarlyFailuresLogNoExitLine) {
    // The log may already hold lines of earlier tests, so its length is noted and only the text
    // after it is counted.
    std::string before = ReaderLogText();
    const std::string key1 = SeedKeyOf(kSessionKey1);
    char out[64];
    ASSERT_EQ(SEEDDecryptData(kDigits16Spaces16, key1.substr(0, 31).c_str(), out), -1);
    ASSERT_EQ(DecryptPwdCardNo("0011", "", out), -200);
    std::string log = ReaderLogText().substr(before.size());
    EXPECT_EQ(Count(log, "SEEDDecryptData"), 1u) << log;  // " IN" alone
    EXPECT_EQ(Count(log, "DecryptPwdCardNo"), 1u) << log;
    ASSERT_EQ(SEEDDecryptData(kDigits16Spaces16, key1.c_str(), out), 32);
    // The contrast to the two failures above: a call that succeeds does write its exit line, with
    // the byte count in it.
    EXPECT_NE(ReaderLogText().find("] OUT[32]"), std::string::npos);
}

TEST_F(ReaderKeys, PinBlocksDecryptWithTheWrappedHightKey) {
    // One byte, written "00", stands in front of the ciphertext. The 16 bytes after it decrypt to
    // ten digits and six pad bytes, so the result is 10.
    const std::string good = std::string("00") + kHightCipher;
    // Only lengthened here; the case below cuts it to 514 characters, the first even length over
    // 512.
    const std::string longKeyBlock = std::string(kKeyBlockType2) + std::string(512, '0');
    // The result tells which input was at fault: -200 for an empty one, -201 for the key block and
    // -202 for the data. The 130 letters are 65 bytes, which is no whole number of cipher blocks.
    struct Case {
        const char* name;
        std::string data, keyBlock;
        int32_t result;
    } cases[] = {
        {"pad of six", good, kKeyBlockType2, 10},
        {"empty key block", good, "", -200},
        {"empty data", "", kKeyBlockType2, -200},
        {"block type 1", good, kKeyBlockType1, -201},
        {"key block one byte short", good, std::string(kKeyBlockType2).substr(0, 256), -201},
        {"key block over 512 characters", good, longKeyBlock.substr(0, 514), -201},
        {"leading byte only", "00", kKeyBlockType2, -202},
        {"65 ciphertext bytes", "00" + std::string(130, 'A'), kKeyBlockType2, -202},
        {"data over 512 characters", std::string(514, 'A'), kKeyBlockType2, -202},
    };
    for (const Case& c : cases) {
        char out[OLVEX_PWD_CLEAR_MAX + 8];
        std::memset(out, 'Z', sizeof out);
        EXPECT_EQ(DecryptPwdCardNo(c.data.c_str(), c.keyBlock.c_str(), out), c.result) << c.name;
        if (c.result > 0) {
            EXPECT_EQ(std::string(out, 10), "1234567890") << c.name;
            EXPECT_EQ(out[10], 'Z') << c.name;  // no terminator
        } else {
            // A call that fails must leave the caller's buffer as it was.
            EXPECT_EQ(std::string(out, 8), "ZZZZZZZZ") << c.name;
        }
    }
    char out[OLVEX_PWD_CLEAR_MAX];
    EXPECT_EQ(DecryptPwdCardNo(nullptr, kKeyBlockType2, out), -200);
    EXPECT_EQ(DecryptPwdCardNo(good.c_str(), kKeyBlockType2, nullptr), -87);
}

TEST_F(ReaderKeys, MissingKeysFailWithOneLineAndNoKeyByteLogged) {
    std::string before = ReaderLogText();
    // The path changes while the process runs, so these calls only fail if the keys are looked up
    // again and not kept from an earlier test.
    SetEnv("OLVEXCOMM_KEYS", Join(ScratchFolder(), "no-such.keys").c_str());
    char out[OLVEX_PWD_CLEAR_MAX];
    std::memset(out, 'Z', sizeof out);
    EXPECT_EQ(GetSeedKey(out), OLVEX_KEY_NO_MASK);
    // The missing mask must be noticed before anything is written to the buffer.
    EXPECT_EQ(std::string(out, 32), std::string(32, 'Z'));
    EXPECT_EQ(SEEDDecryptData(kDigits16Spaces16, SeedKeyOf(kSessionKey1).c_str(), out), OLVEX_KEY_NO_MASK);
    // Without its key the PIN block gives -201, the same result as for a bad key block. Only the
    // log line tells the two apart.
    EXPECT_EQ(DecryptPwdCardNo((std::string("00") + kHightCipher).c_str(), kKeyBlockType2, out), -201);
    std::string log = ReaderLogText().substr(before.size());
    // One line for each of the three calls above.
    EXPECT_EQ(Count(log, "key file not found"), 3u) << log;

    // With the keys there, the log still holds no key byte.
    SetEnv("OLVEXCOMM_KEYS", keyFile_.c_str());
    ASSERT_EQ(DecryptPwdCardNo((std::string("00") + kHightCipher).c_str(), kKeyBlockType2, out), 10);
    ASSERT_EQ(GetSeedKey(out), 0);
    // Taken whole this time and not from the noted length, so lines written by earlier tests are
    // searched as well.
    log = ReaderLogText();
    EXPECT_EQ(log.find(ValueOf(kReaderKeyFile, "reader", "maskKey")), std::string::npos);
    EXPECT_EQ(log.find(kHightKeyHex), std::string::npos);
    EXPECT_EQ(log.find("1234567890"), std::string::npos);
}

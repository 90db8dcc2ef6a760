// The key file: format, failures named in one log line without key bytes,
// and where the file is looked for.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "core/log.h"
#include "crypto/key_sections.h"
#include "crypto/keys.h"
#include "platform/module.h"
#include "env.h"
#include "scratch.h"

using namespace ox;
using olvextest::Join;
using olvextest::SetEnv;

namespace {

// Points OLVEXCOMM_KEYS at a fixture for one test; the run's own value
// comes back after it.
class KeyFile : public testing::Test {
protected:
    void SetUp() override {
        std::strcpy(log.folder, "keys-log");
        std::strcpy(log.module, "olvexcomm.keys");
        olvextest::RemoveTree(Join(olvextest::ScratchFolder(), "keys-log"));
        path = Join(olvextest::ScratchFolder(), "fixture.keys");
    }

    void Use(const std::string& text) {
        ASSERT_TRUE(olvextest::WriteFile(path, text));
        SetEnv("OLVEXCOMM_KEYS", path.c_str());
    }
    std::string LogText() {
        return olvextest::ReadDailyLog(Join(olvextest::ScratchFolder(), "keys-log"), "olvexcomm.keys");
    }
    static int Lines(const std::string& s) {
        int n = 0;
        for (char c : s) n += c == '\n';
        return n;
    }

    LogTarget log{};
    std::string path;
    olvextest::SavedEnv savedKeys{"OLVEXCOMM_KEYS"};
};

const char kGood[] =
    "; comment\n"
    "[host]\n"
    "modulus = 00C5\n"
    "exponent=010001\r\n"
    "[reader]\n"
    "maskKey=00112233445566778899aabbccddeeff\n"
    "[sign]\n"
    "masterKey=0123456789ABCDEF\n"
    "key07=fedcba9876543210\n";

TEST_F(KeyFile, ReadsRightAlignedValues) {
    Use(kGood);
    RsaPublicKey host;
    ASSERT_TRUE(KeyHostPublic(&host, log));
    EXPECT_EQ(host.bits, 8u);
    EXPECT_EQ(host.modulus[127], 0xC5);
    EXPECT_EQ(host.modulus[126], 0x00);
    EXPECT_EQ(host.exponent[125], 0x01);
    EXPECT_EQ(host.exponent[127], 0x01);
    uint8_t mask[16];
    ASSERT_TRUE(KeyReaderMask(mask, log));
    EXPECT_EQ(mask[0], 0x00);
    EXPECT_EQ(mask[15], 0xFF);
    uint8_t master[8];
    ASSERT_TRUE(KeySignMaster(master, log));
    EXPECT_EQ(master[0], 0x01);
    EXPECT_EQ(master[7], 0xEF);
    char entry[kSignEntryText];
    ASSERT_TRUE(KeySignTableEntry(7, entry, log));
    EXPECT_STREQ(entry, "FEDCBA9876543210");  // upper case, as it heads sign data
    EXPECT_EQ(LogText(), "");
}

TEST_F(KeyFile, EachFailureIsOneLineNamingWhatIsMissing) {
    const struct {
        const char* file;  // nullptr: no file at all
        const char* phrase;
    } kCases[] = {
        {nullptr, "not found"},
        {"[host]\nmodulus=C5\nexponent=03\n", "no section [reader]"},
        {"[reader]\nmaskKey=00112233\n", "malformed value reader.maskKey"},
        {"[reader]\nmaskKey=00112233445566778899aabbccddeeXX\n", "malformed value reader.maskKey"},
        {"[reader]\nmask=00112233445566778899aabbccddeeff\n", "no value reader.maskKey"},
        {"[reader]\nmaskKey=\n", "malformed value reader.maskKey"},
    };
    for (const auto& c : kCases) {
        olvextest::RemoveTree(Join(olvextest::ScratchFolder(), "keys-log"));
        if (c.file != nullptr) {
            Use(c.file);
        } else {
            SetEnv("OLVEXCOMM_KEYS", Join(olvextest::ScratchFolder(), "absent.keys").c_str());
        }
        uint8_t mask[16];
        std::memset(mask, 0x77, sizeof mask);
        EXPECT_FALSE(KeyReaderMask(mask, log)) << c.phrase;
        EXPECT_EQ(mask[0], 0) << "left a partial key";
        std::string text = LogText();
        EXPECT_EQ(Lines(text), 1) << text;
        EXPECT_NE(text.find(c.phrase), std::string::npos) << text;
        EXPECT_EQ(text.find("00112233"), std::string::npos) << "logged key bytes";
    }
}

TEST_F(KeyFile, IntegersMustFitTheirField) {
    std::string modulus(258, 'F');  // 129 bytes for a 128-byte field
    Use("[host]\nmodulus=" + modulus + "\nexponent=03\n");
    RsaPublicKey host;
    EXPECT_FALSE(KeyHostPublic(&host, log));
    EXPECT_NE(LogText().find("malformed value host.modulus"), std::string::npos);
    EXPECT_EQ(LogText().find("FFFF"), std::string::npos);
    // Leading zeros beyond the field are fine.
    Use("[host]\nmodulus=00" + std::string(256, 'F') + "\nexponent=03\n");
    ASSERT_TRUE(KeyHostPublic(&host, log));
    EXPECT_EQ(host.bits, 1024u);
}

// The diagnostics' list of sections: a name that does not fit the buffer
// is left out with its separator (found by fuzzing: the spaces of the
// names left out piled up between the ones that fit).
TEST_F(KeyFile, SectionListLeavesOutWhatDoesNotFit) {
    Use("[a] [b]\n[" + std::string(40, 'x') + "]\n[c]\n[sign]\nmasterKey=0123456789abcdeF\n");
    const struct {
        size_t cap;
        const char* list;
    } cases[] = {{30, "[a] [c] [sign]"}, {11, "[a] [c]"}, {8, "[a] [c]"}, {7, "[a]"}, {4, "[a]"}, {3, ""}};
    for (const auto& c : cases) {
        std::vector<char> out(c.cap, '#');
        ASSERT_TRUE(KeyFileSections(path.c_str(), out.data(), c.cap));
        EXPECT_STREQ(out.data(), c.list) << c.cap;
    }
}

TEST_F(KeyFile, SignTableIndexAndWholeTable) {
    std::string text = "[sign]\nmasterKey=0011223344556677\n";
    char digits[17];
    for (int i = 0; i < kSignTableEntries; ++i) {
        std::snprintf(digits, sizeof digits, "%016X", unsigned(i * 0x1111));
        text += "key" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "=" + digits + "\n";
    }
    Use(text);
    static char table[kSignTableEntries][kSignEntryText];
    ASSERT_TRUE(KeySignTable(table, log));
    EXPECT_STREQ(table[0], "0000000000000000");
    EXPECT_STREQ(table[82], "0000000000057772");  // 82 * 0x1111
    char entry[kSignEntryText];
    ASSERT_TRUE(KeySignTableEntry(98, entry, log));
    EXPECT_STREQ(entry, table[98]);
    EXPECT_FALSE(KeySignTableEntry(99, entry, log));
    EXPECT_FALSE(KeySignTableEntry(-1, entry, log));
    EXPECT_EQ(Lines(LogText()), 2);
}

TEST_F(KeyFile, WithoutTheVariableTheFileIsNextToTheModule) {
    SetEnv("OLVEXCOMM_KEYS", nullptr);
    char folder[1024], path[1024];
    ASSERT_TRUE(platform::ModuleFolder(folder, sizeof folder));
    ASSERT_TRUE(KeyFilePath(path, sizeof path));
    EXPECT_EQ(std::string(path), Join(folder, "olvexcomm.keys"));
    // The module of this code is the test program itself (static archive).
#if defined(_WIN32)
    EXPECT_TRUE(olvextest::Exists(Join(folder, "olvexcomm_unit.exe")));
#else
    EXPECT_TRUE(olvextest::Exists(Join(folder, "olvexcomm_unit")));
#endif
    char tiny[4];
    EXPECT_FALSE(platform::ModuleFolder(tiny, sizeof tiny));
}

#if !defined(_WIN32)
// The file's text must not stay in freed heap memory once the key is read.
// The fixture is written in pieces, so that the whole text stands only in
// what the library read; blocks of the stream buffer's size taken right
// after the read get the memory the stream freed.
TEST_F(KeyFile, TextLeavesNoHeapCopyBehind) {
    static const char* const kPieces[] = {"[reader]\nmask", "Key=5A17C0DE", "5A17C0DE5A17C0DE5A17C0DE\n"};
    static const char kWhole[] = "Key=5A17C0DE5A17C0DE";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    for (const char* p : kPieces) ASSERT_EQ(::write(fd, p, std::strlen(p)), ssize_t(std::strlen(p)));
    ::close(fd);
    SetEnv("OLVEXCOMM_KEYS", path.c_str());
    uint8_t mask[16];
    ASSERT_TRUE(KeyReaderMask(mask, log));
    EXPECT_EQ(mask[0], 0x5A);
    struct stat st{};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    const size_t sizes[] = {size_t(st.st_blksize), 4096, 8192, BUFSIZ};
    int found = 0;
    std::vector<void*> taken;
    for (size_t size : sizes) {
        for (int i = 0; i < 4; ++i) {
            void* b = std::malloc(size);
            ASSERT_NE(b, nullptr);
            taken.push_back(b);
            if (memmem(b, size, kWhole, sizeof kWhole - 1) != nullptr) ++found;
        }
    }
    for (void* b : taken) std::free(b);
    EXPECT_EQ(found, 0);
}
#endif

// The run's own key file, when it names one: every loader succeeds.
TEST(KeyFileOfTheRun, AllKeysLoad) {
    const char* env = std::getenv("OLVEXCOMM_KEYS");
    if (env == nullptr || env[0] == '\0') GTEST_SKIP() << "OLVEXCOMM_KEYS names no key file";
    LogTarget log{};
    std::strcpy(log.folder, "keys-log");
    std::strcpy(log.module, "olvexcomm.run");
    RsaPublicKey host;
    RsaPublicKey2048 session;
    RsaPrivateKey reader;
    uint8_t mask[16], master[8];
    static char table[kSignTableEntries][kSignEntryText];
    EXPECT_TRUE(KeyHostPublic(&host, log));
    EXPECT_EQ(host.bits, 1024u);
    EXPECT_TRUE(KeySessionPublic(&session, log));
    EXPECT_EQ(session.bits, 2048u);
    EXPECT_TRUE(KeyReaderPrivate(&reader, log));
    EXPECT_EQ(reader.bits, 1024u);
    EXPECT_TRUE(KeyReaderMask(mask, log));
    EXPECT_TRUE(KeySignMaster(master, log));
    EXPECT_TRUE(KeySignTable(table, log));
}

}  // namespace

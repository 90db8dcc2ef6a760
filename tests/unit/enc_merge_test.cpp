// Card block merges into kind-5 and kind-6 telegrams, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "approval/card_block.h"
#include "approval/enc_merge.h"
#include "core/log.h"
#include "enc_fixtures.h"
#include "scratch.h"

using namespace ox;
using namespace olvextest;

namespace {

// telegram holds only the bytes up to the length the merge left, while wiped looks at the entire
// buffer, so data left behind that length is noticed too.
struct Merged {
    int32_t result;
    std::string telegram;
    bool wiped;  // the whole working buffer is zero
};

// Copies both inputs into full-size buffers and runs one merge. The telegram must fit in
// kTelegramMax and the block in kCardBlockMax, as the copies aren't bounded. The buffers are
// static and shared by all calls.
Merged Merge(int32_t kind, uint32_t flags, const std::string& telegram, const std::string& block) {
    static uint8_t t[kTelegramMax], s[kTelegramMax], b[kCardBlockMax];
    // Clears what the previous call left behind; otherwise old bytes past a shorter telegram would
    // make wiped false.
    std::memset(t, 0, sizeof t);
    std::memcpy(t, telegram.data(), telegram.size());
    std::memcpy(b, block.data(), block.size());
    FieldTelegram ft{t, static_cast<int32_t>(telegram.size()), s, kTelegramMax};
    int32_t r = MergeCardBlock(ft, kind, flags, b, static_cast<int32_t>(block.size()), "RequestEnc");
    bool wiped = true;
    for (uint8_t c : t) wiped = wiped && c == 0;
    return {r, std::string(reinterpret_cast<char*>(t), static_cast<size_t>(ft.length)), wiped};
}

// Its own log folder, whatever other suites set before.
std::string LogFolder() { return Join(ScratchFolder(), "log-enc-merge"); }
std::string ApprovalLog() { return ReadDailyLog(LogFolder(), "olvexcomm.approval"); }

class EncMerge : public testing::Test {
protected:
    // Runs before each test of the suite, because gApprovalLog is shared and another suite in the
    // same program may have pointed it elsewhere.
    void SetUp() override { SetLogFolder(gApprovalLog, LogFolder().c_str()); }
};

TEST_F(EncMerge, CreditWithEEEEEEPutsTheBlockValueAt132) {
    std::string telegram = Kind6Telegram("HA", 107, CreditBody("?EEEEEE"));
    Merged m = Merge(6, 0x08, telegram, CardBlock(Block("MS", LenField(kF4))));
    // ASSERT, because substr throws when the telegram is shorter than 132 bytes.
    ASSERT_EQ(m.result, 0);
    EXPECT_EQ(m.telegram.substr(132, 16), BlockParts().value);
}

TEST_F(EncMerge, CashAndPointRefuseChipAndFallbackCards) {
    struct {
        const char* code;
        const char* mode;
        const char* logText;
    } cases[] = {{"HI", "IC", " Cash return INVALID_DATA_Cash"},
                 {"HK", "FB", " Cash return INVALID_DATA_Cash"},
                 {"HE", "IC", " Point return INVALID_DATA_Point"},
                 {"He", "FB", " Point return INVALID_DATA_Point"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code + std::string(" ") + c.mode);
        // The second letter of the code picks where the body starts: 24 for HE and He, 26 for HI
        // and HK.
        Merged m = Merge(6, 0x08, Kind6Telegram(c.code, c.code[1] == 'E' || c.code[1] == 'e' ? 24 : 26, CodeBody()),
                         CardBlock(Block(c.mode, ChipRun())));
        EXPECT_EQ(m.result, -13);
        // A refused merge must leave no byte of the telegram or card data in the working buffer.
        EXPECT_TRUE(m.wiped);
        EXPECT_NE(ApprovalLog().find(c.logText), std::string::npos);
    }
}

TEST_F(EncMerge, StepLinesAreLoggedWithTheKoreanTexts) {
    Merge(6, 0x08, Kind6Telegram("HM", 24, CodeBody()), CardBlock(Block("IC", ChipRun())));
    Merge(6, 0x08, Kind6Telegram("Hm", 24, CodeBody()), CardBlock(Block("MS", LenField(kF4))));
    Merge(6, 0x08, Kind6Telegram("HA", 107, CreditBody("X")), CardBlock(Block("IC", ChipRun())));
    // Read once, after all three merges, because the texts looked for below come from different
    // ones.
    std::string log = ApprovalLog();
    // The Korean words are written as byte escapes, so the comparison is on the exact bytes in the
    // log and doesn't depend on the encoding of the source file.
    for (const char* text : {" IN \xC7\xF6\xC0\xE5\xC7\xD2\xC0\xCE Approval", " IN \xC7\xF6\xC0\xE5\xC7\xD2\xC0\xCE IC",
                             " IN \xC7\xF6\xC0\xE5\xC7\xD2\xC0\xCE MS", " IN Ha or HA", " IN Creadit IC"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
}

// Gives every field more than its slot can hold. F1 with its length byte is 71 bytes and is cut to
// 40 at 114 to 153; the 61-byte field after it is cut to 37 at 154 to 190. F3 keeps 20 of its 30
// characters at 61. The cut doesn't adjust the length byte, which still says 70 for F1.
TEST_F(EncMerge, Kind5TakesAtMostTheFieldWidths) {
    BlockParts p = Block("IC", LenField(std::string(60, 'x')));
    p.f1 = std::string(70, '1');
    p.f3 = std::string(30, '3');
    Merged m = Merge(5, 0, Kind5Telegram(300), CardBlock(p));
    ASSERT_EQ(m.result, 0);
    EXPECT_EQ(m.telegram.substr(114, 40), LenField(p.f1).substr(0, 40));
    EXPECT_EQ(m.telegram.substr(61, 20), std::string(20, '3'));
    EXPECT_EQ(m.telegram.substr(154, 37), LenField(std::string(60, 'x')).substr(0, 37));
    // From 191 on the telegram must equal the original, so no overlong field spilled past its
    // slot.
    EXPECT_EQ(m.telegram.substr(191), Kind5Telegram(300).substr(191));
}

TEST_F(EncMerge, Kind5WithoutTheMarkerIsLeftAlone) {
    std::string t = Kind5Telegram(500, "IC", "010200", '0');
    // "garbage" is no readable card block, so a result of 0 shows that without the marker the
    // block isn't even examined.
    Merged m = Merge(5, 0, t, "garbage");
    EXPECT_EQ(m.result, 0);
    EXPECT_EQ(m.telegram, t);
}

// Works on a copy, so the shared ic and ms blocks stay intact for the other rows. pos must lie
// inside s.
std::string WithByte(std::string s, size_t pos, char c) {
    s[pos] = c;
    return s;
}

TEST_F(EncMerge, RefusesFieldsOutsideTheBlockOrTheTelegram) {
    const std::string ic = CardBlock(Block("IC", ChipRun()));
    const std::string ms = CardBlock(Block("MS", LenField(kF4)));
    BlockParts emptyF3 = Block("MS", LenField(kF4));
    emptyF3.f3 = "";
    // Each 127-character field takes 128 bytes with its length byte, so the two make 256, one more
    // than the 255 the row is about. 127 is also the largest length a single field can carry.
    BlockParts wide = Block("IC", "\x84" + LenField("h") + "abcd" + LenField(std::string(127, 'a')) +
                                      LenField(std::string(127, 'b')));
    // Position of F1's length byte. F2's length byte is found by adding 1 and the size of F1, and
    // F4's by counting back from the end, since F4 closes the ms block. Overwriting one of these
    // spoils a length and leaves the data as it was.
    const size_t f1 = kCardBlockF1At;
    // Every row has one thing wrong, either a field that leaves the block or one that doesn't fit
    // the telegram, and all must end in -13. The sizes in the rows depend on the fixtures, so a
    // change to ChipRun or CreditBody can turn a bad row into a good one.
    struct {
        const char* name;
        int32_t kind;
        std::string telegram;
        std::string block;
    } cases[] = {
        {"block without F1", 5, Kind5Telegram(500), ic.substr(0, 21)},
        {"negative F1 length", 5, Kind5Telegram(500), WithByte(ic, f1, '\x90')},
        {"negative F2 length", 6, Kind6Telegram("HA", 107, CreditBody("X")),
         WithByte(ic, f1 + 1 + BlockParts().f1.size(), '\xFF')},
        {"F1 past the block", 5, Kind5Telegram(500), WithByte(ic, f1, '\x7F')},
        {"truncated F4", 5, Kind5Telegram(500), ms.substr(0, ms.size() - 2)},
        {"missing F4", 6, Kind6Telegram("HI", 26, CodeBody()), ms.substr(0, ms.size() - std::strlen(kF4) - 1)},
        {"negative F4 length", 6, Kind6Telegram("He", 24, CodeBody()),
         WithByte(ms, ms.size() - std::strlen(kF4) - 1, '\x80')},
        {"chip header past the block", 5, Kind5Telegram(500), ic.substr(0, ic.size() - ChipRun().size() + 3)},
        {"chip data into a short telegram", 5, Kind5Telegram(400), ic},
        {"chip data past 4096 bytes", 5, Kind5Telegram(4096 - 30), ic},
        {"negative length at 107", 6, WithByte(Kind6Telegram("HA", 107, CreditBody("X")), 107, '\xF0'), ic},
        {"negative length at 24", 6, WithByte(Kind6Telegram("HM", 24, CodeBody()), 24, '\x81'), ic},
        {"credit telegram ends before the value", 6, Kind6Telegram("HA", 107, LenField("X") + "1" + kSkip16), ic},
        {"credit telegram past 4096 bytes", 6, Kind6Telegram("HA", 107, CreditBody("X") + std::string(3900, 'z')),
         ic},
        {"on-site F3 without data", 6, Kind6Telegram("HM", 24, CodeBody()), CardBlock(emptyF3)},
        {"on-site chip fields over 255 bytes", 6, Kind6Telegram("HM", 24, CodeBody()), CardBlock(wide)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Merged m = Merge(c.kind, 0x08, c.telegram, c.block);
        EXPECT_EQ(m.result, -13);
    }
    EXPECT_NE(ApprovalLog().find("] return INVALIDDATA_5"), std::string::npos);
}

}  // namespace

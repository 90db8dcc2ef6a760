// Card block merges into kind-5 and kind-6 telegrams, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "approval/card_block.h"
#include "approval/enc_merge.h"
#include "enc_fixtures.h"
#include "scratch.h"

using namespace ox;
using namespace olvextest;

namespace {

struct Merged {
    int32_t result;
    std::string telegram;
    bool wiped;  // the whole working buffer is zero
};

Merged Merge(int32_t kind, uint32_t flags, const std::string& telegram, const std::string& block) {
    static uint8_t t[kTelegramMax], s[kTelegramMax], b[kCardBlockMax];
    std::memset(t, 0, sizeof t);
    std::memcpy(t, telegram.data(), telegram.size());
    std::memcpy(b, block.data(), block.size());
    FieldTelegram ft{t, static_cast<int32_t>(telegram.size()), s, kTelegramMax};
    int32_t r = MergeCardBlock(ft, kind, flags, b, static_cast<int32_t>(block.size()), "RequestEnc");
    bool wiped = true;
    for (uint8_t c : t) wiped = wiped && c == 0;
    return {r, std::string(reinterpret_cast<char*>(t), static_cast<size_t>(ft.length)), wiped};
}

std::string ApprovalLog() {
    return ReadFile(Join(Join(ScratchFolder(), "olvexcomm"), "olvexcomm.approval." + TodayStamp()));
}

const std::string kTail = "TAIL\x03";
const std::string kSkip16 = "ssssssssssssssss";
const std::string kOldValue = "oooooooooooooooo";

BlockParts Block(const std::string& mode, const std::string& tail) {
    BlockParts p;
    p.mode = mode;
    p.tail = tail;
    return p;
}

// Credit: field at 107, "1", 16 bytes, block value, field for F1, field for
// the chip data or F4.
std::string CreditBody(const std::string& at107) {
    return LenField(at107) + "1" + kSkip16 + kOldValue + LenField("old-f1") + LenField("old-chip") + kTail;
}
std::string CreditMerged(const std::string& at107, const std::string& last) {
    BlockParts p;
    return at107 + "1" + kSkip16 + p.value + LenField(p.f1) + last + kTail;
}
// Cash, points, on-site discount: field at base, "1", field for F1, field
// for F4 or the chip fields.
std::string CodeBody() { return LenField("old-id") + "1" + LenField("old-f1") + LenField("old-f4") + kTail; }
std::string CodeMerged(const std::string& f3, const std::string& last) {
    BlockParts p;
    return LenField(f3) + "1" + LenField(p.f1) + last + kTail;
}

const std::string kF4 = "F4-TRACK-DATA";

struct Kind6Case {
    const char* name;
    const char* code;
    size_t base;
    std::string body;
    BlockParts block;
    uint32_t flags;
    std::string mergedBody;  // empty: the telegram stays as it was
    const char* mergedMode;
};

TEST(EncMerge, Kind6MergesAsTheHostReceivesThem) {
    BlockParts p;
    const std::string f3 = p.f3;
    const Kind6Case cases[] = {
        {"credit IC", "HA", 107, CreditBody("ORIGINAL-107"), Block("IC", ChipRun()), 0x08,
         CreditMerged(LenField(f3), ChipRun()), "IC"},
        {"credit MS", "Ha", 107, CreditBody("ORIGINAL-107"), Block("MS", LenField(kF4)), 0x09,
         CreditMerged(LenField(f3), LenField(kF4)), "MS"},
        {"credit EEEEEE", "HC", 107, CreditBody("?EEEEEE"), Block("IC", ChipRun()), 0x08,
         CreditMerged(LenField("?EEEEEE"), ChipRun()), "IC"},
        {"credit fallback without chip data", "Hc", 107, CreditBody("ORIGINAL-107"), Block("FB", LenField(kF4)),
         0x08, CreditMerged(LenField(f3), LenField("old-chip")), "IC"},
        {"credit without flag 0x08", "HA", 107, CreditBody("ORIGINAL-107"), Block("IC", ChipRun()), 0x01, "", ""},
        {"credit without the 1", "HA", 107, LenField("ORIGINAL-107") + "0" + kSkip16, Block("IC", ChipRun()), 0x08,
         "", ""},
        {"cash MS", "HI", 26, CodeBody(), Block("MS", LenField(kF4)), 0x08, CodeMerged(f3, LenField(kF4)), "MS"},
        {"cash HK MS", "HK", 26, CodeBody(), Block("MS", LenField(kF4)), 0x08, CodeMerged(f3, LenField(kF4)), "MS"},
        {"point MS", "He", 24, CodeBody(), Block("MS", LenField(kF4)), 0x08, CodeMerged(f3, LenField(kF4)), "MS"},
        {"on-site IC", "HM", 24, CodeBody(), Block("IC", ChipRun("CRYPTO", "TSI")), 0x08,
         CodeMerged("C" + f3.substr(1), LenField(LenField("CRYPTO") + LenField("TSI"))), "  "},
        {"on-site MS", "Hm", 24, CodeBody(), Block("MS", LenField(kF4)), 0x08,
         CodeMerged("S" + f3.substr(1), LenField(kF4)), "  "},
        {"other code", "HX", 24, CodeBody(), Block("MS", LenField(kF4)), 0x08, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string telegram = Kind6Telegram(c.code, c.base, c.body);
        Merged m = Merge(6, c.flags, telegram, CardBlock(c.block));
        ASSERT_EQ(m.result, 0);
        if (c.mergedBody.empty())
            EXPECT_EQ(ToHex(m.telegram), ToHex(telegram));
        else
            EXPECT_EQ(ToHex(m.telegram), ToHex(Kind6Telegram(c.code, c.base, c.mergedBody, c.mergedMode)));
    }
}

TEST(EncMerge, CreditWithEEEEEEPutsTheBlockValueAt132) {
    std::string telegram = Kind6Telegram("HA", 107, CreditBody("?EEEEEE"));
    Merged m = Merge(6, 0x08, telegram, CardBlock(Block("MS", LenField(kF4))));
    ASSERT_EQ(m.result, 0);
    EXPECT_EQ(m.telegram.substr(132, 16), BlockParts().value);
}

TEST(EncMerge, CashAndPointRefuseChipAndFallbackCards) {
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
        Merged m = Merge(6, 0x08, Kind6Telegram(c.code, c.code[1] == 'E' || c.code[1] == 'e' ? 24 : 26, CodeBody()),
                         CardBlock(Block(c.mode, ChipRun())));
        EXPECT_EQ(m.result, -13);
        EXPECT_TRUE(m.wiped);
        EXPECT_NE(ApprovalLog().find(c.logText), std::string::npos);
    }
}

TEST(EncMerge, StepLinesAreLoggedWithTheKoreanTexts) {
    Merge(6, 0x08, Kind6Telegram("HM", 24, CodeBody()), CardBlock(Block("IC", ChipRun())));
    Merge(6, 0x08, Kind6Telegram("Hm", 24, CodeBody()), CardBlock(Block("MS", LenField(kF4))));
    Merge(6, 0x08, Kind6Telegram("HA", 107, CreditBody("X")), CardBlock(Block("IC", ChipRun())));
    std::string log = ApprovalLog();
    for (const char* text : {" IN \xC7\xF6\xC0\xE5\xC7\xD2\xC0\xCE Approval", " IN \xC7\xF6\xC0\xE5\xC7\xD2\xC0\xCE IC",
                             " IN \xC7\xF6\xC0\xE5\xC7\xD2\xC0\xCE MS", " IN Ha or HA", " IN Creadit IC"})
        EXPECT_NE(log.find(text), std::string::npos) << text;
}

struct Kind5Case {
    const char* name;
    std::string telegram;
    BlockParts block;
    const char* mode;  // T[5-6] afterwards
    bool chip;
};

TEST(EncMerge, Kind5MergesAsTheHostReceivesThem) {
    const Kind5Case cases[] = {
        {"IC with chip data", Kind5Telegram(500), Block("IC", ChipRun()), "IC", true},
        {"fallback without chip data", Kind5Telegram(500, "MS"), Block("FB", LenField(kF4)), "IC", false},
        {"MS", Kind5Telegram(500, "IC"), Block("MS", LenField(kF4)), "MS", false},
        {"MS keeps HK", Kind5Telegram(500, "HK"), Block("MS", LenField(kF4)), "HK", false},
        {"MS with chip data", Kind5Telegram(460, "AP"), Block("MS", ChipRun()), "MS", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const BlockParts& p = c.block;
        Merged m = Merge(5, 0, c.telegram, CardBlock(p));
        ASSERT_EQ(m.result, 0);
        std::string e = Put(c.telegram, 5, c.mode);
        e = Put(e, 114, Padded(LenField(p.f1), 40));
        e = Put(e, 61, Padded(p.f3, 20));
        e = Put(e, 98, p.value);
        std::string last = LenField(kF4);
        if (c.chip) {
            e.insert(453, Digits4(static_cast<int>(p.tail.size())) + p.tail);
            e = Put(e, 0, Digits4(static_cast<int>(e.size()) - 4));
            last = LenField("TVR-TSI");  // after the tag, a field, 2 + 2 bytes and one more field
        }
        e = Put(e, 154, Padded(last, 37));
        EXPECT_EQ(ToHex(m.telegram), ToHex(e));
    }
}

TEST(EncMerge, Kind5TakesAtMostTheFieldWidths) {
    BlockParts p = Block("IC", LenField(std::string(60, 'x')));
    p.f1 = std::string(70, '1');
    p.f3 = std::string(30, '3');
    Merged m = Merge(5, 0, Kind5Telegram(300), CardBlock(p));
    ASSERT_EQ(m.result, 0);
    EXPECT_EQ(m.telegram.substr(114, 40), LenField(p.f1).substr(0, 40));
    EXPECT_EQ(m.telegram.substr(61, 20), std::string(20, '3'));
    EXPECT_EQ(m.telegram.substr(154, 37), LenField(std::string(60, 'x')).substr(0, 37));
    EXPECT_EQ(m.telegram.substr(191), Kind5Telegram(300).substr(191));
}

TEST(EncMerge, Kind5WithoutTheMarkerIsLeftAlone) {
    std::string t = Kind5Telegram(500, "IC", "010200", '0');
    Merged m = Merge(5, 0, t, "garbage");
    EXPECT_EQ(m.result, 0);
    EXPECT_EQ(m.telegram, t);
}

std::string WithByte(std::string s, size_t pos, char c) {
    s[pos] = c;
    return s;
}

TEST(EncMerge, RefusesFieldsOutsideTheBlockOrTheTelegram) {
    const std::string ic = CardBlock(Block("IC", ChipRun()));
    const std::string ms = CardBlock(Block("MS", LenField(kF4)));
    BlockParts emptyF3 = Block("MS", LenField(kF4));
    emptyF3.f3 = "";
    BlockParts wide = Block("IC", "\x84" + LenField("h") + "abcd" + LenField(std::string(127, 'a')) +
                                      LenField(std::string(127, 'b')));
    const size_t f1 = kCardBlockF1At;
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
        {"missing F4", 6, Kind6Telegram("HI", 26, CodeBody()), ms.substr(0, ms.size() - kF4.size() - 1)},
        {"negative F4 length", 6, Kind6Telegram("He", 24, CodeBody()),
         WithByte(ms, ms.size() - kF4.size() - 1, '\x80')},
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

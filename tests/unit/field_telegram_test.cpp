// The named fields laid out into the terminal's telegram, the required
// keys, and the answer cut into fields.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "approval/field_map.h"

using namespace ox;

namespace {
struct KV {
    const char *key, *value;
};

// CheckRequiredFields passes with these eleven keys and fails when one of them is empty. A case's
// own values are stored after them, so a key named again replaces the value from here.
const std::vector<KV> kRequired = {{"IP", "127.0.0.1"}, {"PORT", "9100"}, {"S1", "D1"},  {"S2", "40"},
                                   {"S3", "0200"},     {"S5", "TERM000001"}, {"S16", "00"}, {"S17", "1004"},
                                   {"S19", "91"},      {"S20", "0"},         {"S21", "0"}};

void SetAll(const std::vector<KV>& kvs) {
    for (const KV& kv : kvs) SetField(kv.key, kv.value);
}

// The 0xEE fill makes a byte that BuildFieldTelegram skips show up in the comparison instead of
// passing as a zero. A result of 0 or below comes back as an empty string, so a test that needs
// the exact code calls BuildFieldTelegram itself.
std::string Build() {
    uint8_t out[kFieldTelegramMax + 1];
    std::memset(out, 0xEE, sizeof out);
    int32_t n = BuildFieldTelegram(out);
    return n > 0 ? std::string(reinterpret_cast<char*>(out), static_cast<size_t>(n)) : std::string();
}

// The fields live in one store shared by the process, so it is emptied before and after each test;
// otherwise a key set by one test would turn up in the next telegram.
class FieldTelegram : public testing::Test {
protected:
    void SetUp() override {
        ClearFields();
        SetAll(kRequired);
    }
    void TearDown() override { ClearFields(); }
};
}  // namespace

// Only the required keys: the fixed layout with every default, 456 bytes
// after the table (the length counts the bytes after the prefix).
TEST_F(FieldTelegram, TheMinimumTelegramCarriesEveryDefault) {
    const std::string t = Build();
    ASSERT_EQ(t.size(), 456u);
    // The literals are split after \x02 because a hex escape takes in the hex digits that follow
    // it, here the D1. Adding up the widths gives the offsets used below: the separator \x1C is
    // byte 191, S16 starts at 192, and the last blank, ETX and CR are bytes 453 to 455.
    std::string want = "0452\x02" "D1" "40" "0200" "N" "TERM000001" + std::string(4 + 12, ' ') + " " +
                       std::string(40, ' ') + " " + std::string(16 + 16 + 40 + 37, ' ') + "\x1C" + "00" +
                       "000000001004" "000000000000" "000000000091" "000000000000" "000000000000" "AA" +
                       std::string(16, '0') + std::string(12 + 6 + 13 + 2 + 30 + 4 + 20, ' ') + "    " +
                       std::string(30 + 60, ' ') + " " "\x03\r";
    EXPECT_EQ(t, want);
}

// Text is filled with spaces, raw fields with zero bytes, and numbers are parsed and written as
// twelve digits: "  25won" stops at the w and gives 000000000025. A given S23 is filled with
// spaces although its default is sixteen zeros.
TEST_F(FieldTelegram, FieldRules) {
    struct Case {
        const char* name;
        std::vector<KV> set;
        size_t at;
        std::string want;
    } cases[] = {
        {"text cut to the width", {{"S5", "ABCDEFGHIJKLMN"}}, 14, "ABCDEFGHIJ"},
        {"text filled with spaces", {{"S6", "ab"}}, 24, "ab  "},
        {"raw filled with zero bytes", {{"S3", "04"}}, 9, std::string("04\0\0", 4)},
        {"raw cut to the width", {{"S16", "123"}}, 192, "12"},
        {"number right-aligned in zeros", {{"S17", "1004"}}, 194, "000000001004"},
        {"number as a decimal parse reads it", {{"S19", "  25won"}}, 218, "000000000025"},
        {"twelve digits past 32 bits", {{"S20", "300000000000"}}, 230, "300000000000"},
        {"first character", {{"S4", "YES"}, {"S8", "Q"}}, 13, "Y"},
        {"S8 first character", {{"S8", "QX"}}, 40, "Q"},
        {"S11 space when absent", {}, 81, " "},
        {"S22 first two characters", {{"S22", "BCD"}}, 254, "BC"},
        {"S22 AA when shorter", {{"S22", "B"}}, 254, "AA"},
        {"S23 given", {{"S23", "1234"}}, 256, "1234            "},
        {"S18 number", {{"S18", "77"}}, 206, "000000000077"},
        {"S31 to S34", {{"S31", "a"}, {"S33", "c"}}, 359, "a c "},
        {"an empty value is absent", {{"S4", ""}}, 13, "N"},
    };
    for (const Case& c : cases) {
        ClearFields();
        SetAll(kRequired);
        SetAll(c.set);
        const std::string t = Build();
        // substr throws when the offset lies past the end, as it would for a refused and therefore
        // empty telegram.
        ASSERT_GE(t.size(), c.at + c.want.size()) << c.name;
        EXPECT_EQ(t.substr(c.at, c.want.size()), c.want) << c.name;
    }
}

// From byte 453 on the layout depends on the values. S37 gives its first character and takes no
// place when absent. S38 equal to S adds two characters of S39, or 83 without it, then sixteen
// blanks; a set S40 follows behind a four-digit length, so ABC becomes 0003ABC.
TEST_F(FieldTelegram, TheVariableTail) {
    struct Case {
        const char* name;
        std::vector<KV> set;
        std::string tail;  // from byte 453 to the end
    } cases[] = {
        {"S37 only when present", {{"S37", "Zq"}}, "Z \x03\r"},
        {"S38 S with S40", {{"S38", "S"}, {"S40", "ABC"}}, "S83" + std::string(16, ' ') + "0003ABC\x03\r"},
        {"S38 S with S39", {{"S38", "S"}, {"S39", "71x"}}, "S71" + std::string(16, ' ') + "\x03\r"},
        {"S38 not S ignores S39 and S40", {{"S38", "N"}, {"S39", "71"}, {"S40", "ABC"}}, "N\x03\r"},
        {"S41 last", {{"S37", "1"}, {"S41", "TAIL"}}, "1 TAIL\x03\r"},
    };
    for (const Case& c : cases) {
        ClearFields();
        SetAll(kRequired);
        SetAll(c.set);
        const std::string t = Build();
        ASSERT_GT(t.size(), 453u) << c.name;
        EXPECT_EQ(t.substr(453), c.tail) << c.name;
        char prefix[8];
        // With S37 alone the telegram is 457 bytes long and the prefix reads 0453.
        std::snprintf(prefix, sizeof prefix, "%04d", static_cast<int>(t.size() - 4));
        EXPECT_EQ(t.substr(0, 4), prefix) << c.name;
    }
}

// Long values never pass the buffer: the telegram is refused instead.
TEST_F(FieldTelegram, ATailPastTheBufferIsRefused) {
    // The rest of the telegram takes 456 bytes, so 3640 characters fill it to exactly 4096 and
    // 3641 are refused.
    SetField("S41", std::string(4096 - 456, 'x').c_str());
    EXPECT_EQ(Build().size(), 4096u);
    SetField("S41", std::string(4096 - 455, 'x').c_str());
    uint8_t out[kFieldTelegramMax + 1];
    EXPECT_EQ(BuildFieldTelegram(out), -1);
    SetField("S41", "");
    SetField("S38", "S");
    SetField("S40", std::string(5000, 'y').c_str());
    EXPECT_EQ(BuildFieldTelegram(out), -1);
}

TEST_F(FieldTelegram, RequiredKeys) {
    EXPECT_TRUE(CheckRequiredFields());
    for (const KV& kv : kRequired) {
        ClearFields();
        SetAll(kRequired);
        SetField(kv.key, "");
        EXPECT_FALSE(CheckRequiredFields()) << kv.key;
    }
    // S3 0420 makes S24 and S25 required too, and S9 as well once S15 is set. With S3 0200 the
    // same S15 passes without S9.
    struct Case {
        std::vector<KV> set;
        bool ok;
    } cases[] = {
        {{{"S3", "0420"}}, false},
        {{{"S3", "0420"}, {"S24", "123456789012"}}, false},
        {{{"S3", "0420"}, {"S24", "1"}, {"S25", "2"}}, true},
        {{{"S3", "0420"}, {"S24", "1"}, {"S25", "2"}, {"S15", "OXVTR1"}}, false},
        {{{"S3", "0420"}, {"S24", "1"}, {"S25", "2"}, {"S15", "OXVTR1"}, {"S9", "9"}}, true},
        {{{"S3", "0200"}, {"S15", "OXVTR1"}}, true},
    };
    for (const Case& c : cases) {
        ClearFields();
        SetAll(kRequired);
        SetAll(c.set);
        EXPECT_EQ(CheckRequiredFields(), c.ok) << c.set.size();
    }
}

// Every answer field at its place; "R34" only for answers above 458 bytes.
TEST_F(FieldTelegram, EveryAnswerFieldIsCutFromItsPlace) {
    struct Field {
        const char* key;
        size_t at, width;
    } const fields[] = {
        {"R1", 5, 2},     {"R2", 7, 2},     {"R3", 9, 4},     {"R4", 13, 1},    {"R5", 14, 10},
        {"R6", 24, 4},    {"R7", 28, 12},   {"R8", 40, 1},    {"R9", 41, 4},    {"R10", 45, 4},
        {"R11", 49, 12},  {"R12", 61, 1},   {"R13", 62, 16},  {"R14", 78, 16},  {"R15", 94, 12},
        {"R16", 106, 20}, {"R17", 126, 15}, {"R18", 141, 2},  {"R19", 143, 16}, {"R20", 159, 2},
        {"R21", 161, 16}, {"R22", 177, 2},  {"R23", 179, 16}, {"R24", 195, 9},  {"R25", 204, 9},
        {"R26", 213, 9},  {"R27", 222, 9},  {"R28", 231, 20}, {"R29", 251, 40}, {"R30", 291, 5},
        {"R31", 296, 40}, {"R32", 336, 30}, {"R33", 366, 90},
    };
    uint8_t answer[4096] = {};
    const std::string rest(1500, 'r');
    // R33 ends at byte 455. R34 gets the length less 458, here 1500 bytes from byte 456, which
    // leaves the last two bytes outside the fields.
    const size_t length = 458 + rest.size();
    // Seven shares no factor with 26, so the letters repeat only after 26 bytes and a field cut
    // one byte off its place gives different text.
    for (size_t i = 0; i < length; ++i) answer[i] = static_cast<uint8_t>('A' + (i * 7) % 26);
    std::memcpy(answer + 456, rest.data(), rest.size());
    answer[100] = '\0';  // R15 (94-105) ends early
    ParseFieldAnswer(answer, static_cast<int32_t>(length));
    for (const Field& f : fields) {
        std::string want(reinterpret_cast<char*>(answer) + f.at, f.width);
        // A field ends at its first zero byte: R15 starts at 94 and the zero is at 100, so six of
        // its twelve characters remain.
        want = want.substr(0, want.find('\0'));
        ASSERT_NE(FindField(f.key), nullptr) << f.key;
        EXPECT_EQ(*FindField(f.key), want) << f.key;
    }
    EXPECT_EQ(FindField("R15")->size(), 6u);
    ASSERT_NE(FindField("R34"), nullptr);
    EXPECT_EQ(*FindField("R34"), rest);

    // Without this clear, R34 from the long answer could still be found after the short one.
    ClearFields();
    ParseFieldAnswer(answer, 458);
    EXPECT_EQ(FindField("R34"), nullptr);
    EXPECT_NE(FindField("R33"), nullptr);
}

// Text longer than the width keeps its leading characters on either alignment: abcdef in four
// right-aligned places is abcd, not cdef.
TEST(PadText, PlacesAndCuts) {
    struct Case {
        const char* text;
        size_t width;
        bool left;
        char fill;
        const char* want;
    } cases[] = {
        {"ab", 5, true, ' ', "ab   "}, {"ab", 5, false, '0', "000ab"},
        {"abcdef", 4, true, ' ', "abcd"}, {"abcdef", 4, false, '0', "abcd"}, {"", 3, true, '*', "***"},
    };
    for (const Case& c : cases) {
        char out[16] = {};
        PadText(reinterpret_cast<uint8_t*>(out), c.text, std::strlen(c.text), c.width, c.left, c.fill);
        EXPECT_EQ(std::string(out), c.want) << c.text << " " << c.width;
    }
    // The sign is part of the number's text, so the zeros go in front of it.
    char out[16] = {};
    PadNumber(reinterpret_cast<uint8_t*>(out), -5, 6);
    EXPECT_STREQ(out, "0000-5");
}

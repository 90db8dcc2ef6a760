/*
 * Checks which bytes of a telegram are replaced by '*' before it is logged, for requests and for
 * responses. Each case builds a telegram of filler with a few fields set, runs the mask into a
 * separate buffer and compares the whole result with the same telegram starred at the expected
 * runs. A byte masked too many fails a case just as one too few does. Runs are written as start
 * and count, and may reach past the end of the telegram, where they are clipped.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "approval/log_mask.h"
#include "approval/telegram_view.h"

using namespace ox;

namespace {
// A field has to begin within the n bytes, and one that reaches past them would make the telegram
// longer, since replace() then appends the rest.
std::string Tg(size_t n, std::vector<std::pair<size_t, std::string>> fields) {
    std::string t(n, 'd');
    for (auto& [at, text] : fields) t.replace(at, text.size(), text);
    return t;
}
// The positions expected as "*": [from, from + count) runs.
std::string Starred(std::string t, std::vector<std::pair<size_t, size_t>> runs) {
    // The check against the size lets a case state the full run for a short telegram: {34, 31} on
    // 50 bytes stars 34 to 49.
    for (auto [from, count] : runs)
        for (size_t i = from; i < from + count && i < t.size(); ++i) t[i] = '*';
    return t;
}
std::string MaskReq(int32_t kind, const std::string& t, bool block = false, bool raw = false) {
    std::vector<uint8_t> s(kTelegramMax, 0);
    // The mask writes to its own buffer and the telegram itself is passed as const. The result is
    // read back at the telegram's length, as masking does not change the size.
    MaskRequestForLog(s.data(), kind, reinterpret_cast<const uint8_t*>(t.data()),
                      static_cast<int32_t>(t.size()), block, raw);
    return std::string(reinterpret_cast<char*>(s.data()), t.size());
}
std::string MaskRes(int32_t kind, const std::string& t, bool raw = false) {
    std::vector<uint8_t> s(kTelegramMax, 0);
    MaskResponseForLog(s.data(), kind, reinterpret_cast<const uint8_t*>(t.data()),
                       static_cast<int32_t>(t.size()), raw);
    return std::string(reinterpret_cast<char*>(s.data()), t.size());
}
}  // namespace

// Kind 1 has its code at offset 1, the other kinds with a code at 5. In kind 5 the four digits at
// 453 give the length of the field from 457, so 0020 masks 457 to 476. With the block set, the
// digits are looked for 100 bytes later, at 553, and only in a telegram longer than that.
TEST(MaskRequestForLog, TableOfKindsAndCodes) {
    struct Case {
        const char* name;
        int32_t kind;
        std::string tg;
        bool block;
        std::vector<std::pair<size_t, size_t>> runs;
    } cases[] = {
        {"kind 1 CA", 1, Tg(100, {{1, "CA"}}), false, {{34, 31}}},
        {"kind 1 other code", 1, Tg(100, {{1, "XX"}}), false, {}},
        {"kind 1 short: clipped", 1, Tg(50, {{1, "CC"}}), false, {{34, 31}}},
        {"kind 2 NC", 2, Tg(100, {{5, "NC"}}), false, {{38, 31}}},
        {"kind 2 NR is not masked", 2, Tg(100, {{5, "NR"}}), false, {}},
        {"kind 3 NR", 3, Tg(100, {{5, "NR"}}), false, {{38, 31}}},
        {"kind 4 always", 4, Tg(100, {{5, "XX"}}), false, {{40, 31}}},
        {"kind 4 JA H field", 4, Tg(300, {{5, "JA"}, {219, "H0012"}}), false, {{40, 31}, {224, 12}}},
        {"kind 4 JA H field of 0", 4, Tg(300, {{5, "JA"}, {219, "H0000"}}), false, {{40, 31}}},
        {"kind 5 up to 453", 5, Tg(453, {{5, "IC"}}), false, {}},
        {"kind 5 above 453", 5, Tg(454, {{5, "MS"}}), false, {{67, 14}, {114, 40}, {154, 37}}},
        {"kind 5 IC card field", 5, Tg(500, {{5, "IC"}, {453, "0020"}}), false,
         {{67, 14}, {114, 40}, {154, 37}, {457, 20}}},
        {"kind 5 IP card field after the block", 5, Tg(600, {{5, "IP"}, {553, "0030"}}), true,
         {{67, 14}, {114, 40}, {154, 37}, {557, 30}}},
        {"kind 5 block but not above 553", 5, Tg(553, {{5, "IC"}}), true, {{67, 14}, {114, 40}, {154, 37}}},
        {"kind 5 field past the end: clipped", 5, Tg(470, {{5, "IC"}, {453, "9999"}}), false,
         {{67, 14}, {114, 40}, {154, 37}, {457, 13}}},
        {"kind 6 whole", 6, Tg(40, {}), false, {{0, 40}}},
        {"kind 0 whole", 0, Tg(5, {}), false, {{0, 5}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskReq(c.kind, c.tg, c.block), Starred(c.tg, c.runs)) << c.name;
}

TEST(MaskRequestForLog, LengthFieldsAreReadAsTheCConversionReadsThem) {
    // Whatever the field holds, the mask is never narrower than what the
    // telegram carries behind it.
    struct Case {
        const char* field;
        // A field that gives no number, or a negative one, masks all that follows: 300 - 224 = 76
        // bytes. Leading white space and a plus sign are accepted, and reading stops at the first
        // character that is no digit, so "40x1" is 40.
        size_t masked;  // bytes from 224 of the 300-byte kind-4 telegram
    } cases[] = {
        {"0040", 40}, {" 040", 40}, {"+040", 40}, {"\t040", 40}, {"\n 40", 40}, {"40x1", 40},
        {"0000", 0},  {"-000", 0},  {"-040", 76}, {"x040", 76},   {"    ", 76},  {"+ 40", 76},
    };
    for (const Case& k : cases) {
        std::string tg = Tg(300, {{5, "JA"}, {219, "H"}, {220, k.field}});
        EXPECT_EQ(MaskReq(4, tg), Starred(tg, {{40, 31}, {224, k.masked}})) << k.field;
    }
    std::string k5 = Tg(520, {{5, "IC"}, {453, "\t040"}});
    EXPECT_EQ(MaskReq(5, k5), Starred(k5, {{67, 14}, {114, 40}, {154, 37}, {457, 40}}));
    // The same fallback behind the block: "abcd" is no number, so the mask runs from 557 to the
    // end, 620 - 557 = 63 bytes.
    std::string k5b = Tg(620, {{5, "IP"}, {553, "abcd"}});
    EXPECT_EQ(MaskReq(5, k5b, true), Starred(k5b, {{67, 14}, {114, 40}, {154, 37}, {557, 63}}));
}

// A '1' at offset 81 turns the masks on even below the 454 bytes kind 5 otherwise needs. The runs
// take in the usual ones: 61 to 80 contains {67, 14}, and {114, 77} is {114, 40} and {154, 37}
// joined. The field at 457 is then masked for MS too, which the table above leaves readable.
TEST(MaskRequestForLog, CardFieldsOfTheReaderMergeAreMaskedAtAnyLength) {
    struct Case {
        const char* name;
        std::string tg;
        std::vector<std::pair<size_t, size_t>> runs;
    } cases[] = {
        {"400 bytes", Tg(400, {{81, "1"}}), {{61, 20}, {114, 77}}},
        {"ends inside F1", Tg(130, {{81, "1"}}), {{61, 20}, {114, 16}}},
        {"no merge", Tg(400, {{81, "0"}}), {}},
        {"long, MS, chip field", Tg(500, {{5, "MS"}, {81, "1"}, {453, "0020"}}),
         {{61, 20}, {114, 77}, {457, 20}}},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskReq(5, c.tg), Starred(c.tg, c.runs)) << c.name;
}

TEST(MaskRequestForLog, RawLoggingKeepsCardDataMasked) {
    const std::string k1 = Tg(100, {{1, "CA"}});
    EXPECT_EQ(MaskReq(1, k1, false, true), Starred(k1, {{34, 31}}));
    const std::string k6 = Tg(40, {});
    // Raw logging shows the first ten bytes of a kind-6 telegram and nothing more, so one of three
    // bytes has nothing left to mask.
    EXPECT_EQ(MaskReq(6, k6, false, true), Starred(k6, {{10, 30}}));
    EXPECT_EQ(MaskReq(6, "abc", false, true), "abc");
}

// The kind-5 run starts at 456 and stops two bytes before the end: 500 - 456 - 2 = 42. For kind 4
// both an 'H' at 256 and a length above 304 are needed.
TEST(MaskResponseForLog, TableOfKinds) {
    struct Case {
        const char* name;
        int32_t kind;
        std::string tg;
        std::vector<std::pair<size_t, size_t>> runs;
    } cases[] = {
        {"kind 1 never", 1, Tg(400, {}), {}},
        {"kind 4 H", 4, Tg(400, {{256, "H"}}), {{257, 96}}},
        {"kind 4 not H", 4, Tg(400, {}), {}},
        {"kind 4 up to 304", 4, Tg(304, {{256, "H"}}), {}},
        {"kind 5 above 458", 5, Tg(500, {}), {{456, 42}}},
        {"kind 5 up to 458", 5, Tg(458, {}), {}},
        {"kind 7 whole", 7, Tg(20, {}), {{0, 20}}},
    };
    for (const Case& c : cases) EXPECT_EQ(MaskRes(c.kind, c.tg), Starred(c.tg, c.runs)) << c.name;
}

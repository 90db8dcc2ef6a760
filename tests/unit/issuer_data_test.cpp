// The issuer data cut out of kind-5 and kind-6 answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "approval/issuer_data.h"
#include "enc_fixtures.h"

using namespace ox;
using namespace olvextest;

namespace {

struct Cut {
    IssuerCut result;
    // The answer as it stands after the call, at the length the telegram then has.
    std::string answer;
    std::string text;
};

// Copies the answer into a writable buffer, because the cut works in place, and hands back what is
// left of it next to the hex text. The text is taken by its count n and not by a terminator, so
// the output is filled with '#' first to show where writing stopped.
Cut RunCut(int32_t kind, const std::string& answer) {
    static uint8_t a[kTelegramMax], s[kTelegramMax];
    static char out[kIssuerDataTextMax + 1];
    std::memset(out, '#', sizeof out);
    std::memcpy(a, answer.data(), answer.size());
    FieldTelegram ft{a, static_cast<int32_t>(answer.size()), s, kTelegramMax};
    int32_t n = -1;
    IssuerCut r = CutIssuerData(kind, ft, out, &n);
    // The buffer is one byte longer than the longest text, so out[n] can be read even when n is
    // kIssuerDataTextMax.
    EXPECT_EQ(out[n], '#') << "no NUL or more is written after the text";
    return {r, std::string(reinterpret_cast<char*>(a), static_cast<size_t>(ft.length)), std::string(out, n)};
}

// A kind-5 answer: four digits counting the rest, issuer data at 456 with
// its four-digit length, two closing bytes.
std::string Kind5Answer(int n, const std::string& at456) {
    std::string a(static_cast<size_t>(n), 'r');
    // The count leaves out its own four digits: an answer of 500 bytes starts with 0496.
    a = Put(a, 0, Digits4(n - 4));
    return Put(a, 456, at456);
}

TEST(IssuerData, Kind5CutsTheRunAfterItsLength) {
    const std::string issuer = "91-ISSUER-AUTH-DATA!";  // 20 bytes
    Cut c = RunCut(5, Kind5Answer(500, "0020" + issuer));
    EXPECT_EQ(c.result, IssuerCut::kCut);
    EXPECT_EQ(c.text, ToHex(issuer));
    EXPECT_EQ(c.text.size(), 40u);
    // The length digits go together with the data, 4 + 20 = 24 bytes. 476 of the 500 bytes stay,
    // so the count at the front must become 476 - 4 = 0472.
    std::string expected = Kind5Answer(500, "").erase(456, 24);
    EXPECT_EQ(c.answer, Put(expected, 0, "0472"));
}

TEST(IssuerData, Kind6CutsTheThreeFieldsAfterTheFieldAt82) {
    const std::string head = Kind6Telegram("HA", 82, "", "IC");
    // The text keeps the length bytes of the three fields, and an empty field still counts as one
    // of them. The literals are split because "\x0AA" would be read as one longer hex escape.
    const std::string fields = LenField("\x91\x0A" "AUTHDATA") + LenField("") + LenField("\x71\x05" "SCRIPT");
    std::string answer = head + LenField("SKIPPED-FIELD") + fields + "REST\x03";
    // The count stands at offset 1 here and leaves out the first five bytes, so it has to be set
    // again whenever the size changes.
    Cut c = RunCut(6, Put(answer, 1, Digits4(static_cast<int>(answer.size()) - 5)));
    EXPECT_EQ(c.result, IssuerCut::kCut);
    EXPECT_EQ(c.text, ToHex(fields));
    std::string rest = head + LenField("SKIPPED-FIELD") + "REST\x03";
    EXPECT_EQ(ToHex(c.answer), ToHex(Put(rest, 1, Digits4(static_cast<int>(rest.size()) - 5))));
}

// Neither result may change a byte of the answer or give any text. kNone means there is nothing to
// cut; kOutOfAnswer means a length is unreadable or leads past the end. With 500 bytes, data from
// 460 can be 40 long, so 0041 is refused.
TEST(IssuerData, LeavesOtherAnswersAlone) {
    struct {
        const char* name;
        int32_t kind;
        std::string answer;
        IssuerCut result;
    } cases[] = {
        {"kind 6 read by stripe", 6, Kind6Telegram("HA", 82, LenField("x") + LenField("a") + LenField("b") + LenField("c"), "MS"),
         IssuerCut::kNone},
        {"kind 5 shorter than 459", 5, Kind5Answer(458, "00"), IssuerCut::kNone},
        {"kind 1", 1, Kind5Answer(500, "0004abcd"), IssuerCut::kNone},
        {"kind 5 of 459 bytes", 5, Kind5Answer(459, "000"), IssuerCut::kOutOfAnswer},
        {"kind 5 length past the answer", 5, Kind5Answer(500, "0041"), IssuerCut::kOutOfAnswer},
        {"kind 5 length not a number", 5, Kind5Answer(500, "00-1"), IssuerCut::kOutOfAnswer},
        {"kind 6 negative length at 82", 6, Kind6Telegram("HA", 82, "\xF0" "abcdefgh", "IC"), IssuerCut::kOutOfAnswer},
        {"kind 6 answer ends at 82", 6, Kind6Telegram("HA", 82, "", "IC"), IssuerCut::kOutOfAnswer},
        {"kind 6 third field past the end", 6,
         Kind6Telegram("HA", 82, LenField("x") + LenField("a") + LenField("b") + "\x05" "c", "IC"),
         IssuerCut::kOutOfAnswer},
        {"kind 6 negative second field", 6,
         Kind6Telegram("HA", 82, LenField("x") + LenField("a") + "\x9A" + LenField("c"), "IC"), IssuerCut::kOutOfAnswer},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cut r = RunCut(c.kind, c.answer);
        EXPECT_EQ(r.result, c.result);
        EXPECT_EQ(r.answer, c.answer);
        EXPECT_EQ(r.text, "");
    }
}

TEST(IssuerData, TheLargestKind5CutFitsTheDocumentedBuffer) {
    // The data runs from 460 to the very end, so the hex text is twice kTelegramMax - 460
    // characters. Only the 456 bytes before the length stay, which gives the count 0452.
    std::string issuer(kTelegramMax - 460, '\xA5');
    Cut c = RunCut(5, Kind5Answer(kTelegramMax, Digits4(static_cast<int>(issuer.size())) + issuer));
    EXPECT_EQ(c.result, IssuerCut::kCut);
    EXPECT_EQ(static_cast<int32_t>(c.text.size()), kIssuerDataTextMax);
    EXPECT_EQ(c.answer, Put(Kind5Answer(456, ""), 0, "0452"));
}

}  // namespace

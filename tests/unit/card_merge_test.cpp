/*
 * Runs the card block merge and the issuer data cut on hand-built bytes and checks what they leave
 * in the buffer. Merge passes a Work's view and a copy of the block to MergeCardBlock, and Text
 * reads the outcome back through the length held in that view. Offsets in the literals matter,
 * because fields are found through length bytes and counts: one character more or less shifts all
 * that follows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "approval/card_merge.h"
#include "approval/issuer_data.h"
#include "core/log.h"
#include "olvexcomm.h"
#include "scratch.h"

using namespace ox;
using namespace olvextest;

namespace {
std::string F(const std::string& d) { return std::string(1, static_cast<char>(d.size())) + d; }

struct Work {
    std::vector<uint8_t> t = std::vector<uint8_t>(kTelegramMax), rebuild = std::vector<uint8_t>(kTelegramMax);
    // w points into both vectors, so they are declared before it and must not be resized. A copied
    // Work would still point at the first one's buffers.
    WorkTelegram w{t.data(), 0, rebuild.data()};
    explicit Work(const std::string& s) {
        std::copy(s.begin(), s.end(), t.begin());
        w.n = static_cast<int32_t>(s.size());
    }
    std::string Text() const { return std::string(t.begin(), t.begin() + w.n); }
};

int32_t Merge(Work& work, int32_t kind, std::string block) {
    return MergeCardBlock(work.w, kind, OLVEX_FLAG_TEXT_HANDSHAKE, reinterpret_cast<uint8_t*>(&block[0]),
                          static_cast<int32_t>(block.size()), "RequestEnc");
}
const std::string kBlock = "MSabc" + std::string(16, 'V') + F("one") + F("two") + F("three") + F("four");
}  // namespace

TEST(MergeCardBlock, DiscountLogsItsKoreanTextAndTheTelegramsOwnFieldsAreChecked) {
    const std::string folder = Join(ScratchFolder(), "log-merge");
    SetLogFolder(gApprovalLog, folder.c_str());
    // The STX is a literal of its own, since a hex escape would swallow the digits after it. Ten
    // head bytes and 14 of h put the length byte of "abc" at 24.
    std::string discount = "\x02" "0000xMSHm" + std::string(14, 'h') + F("abc") + "1" + F("s") + F("t");
    Work ok(discount);
    EXPECT_EQ(Merge(ok, 6, kBlock), 0);
    EXPECT_NE(ok.Text(), discount);
    const std::string log = ReadFile(Join(folder, "olvexcomm.approval." + TodayStamp()));
    EXPECT_NE(log.find(" IN \xC7\xF6\xC0\xE5\xC7\xD2\xC0\xCE Approval"), std::string::npos);
    EXPECT_NE(log.find(" IN \xC7\xF6\xC0\xE5\xC7\xD2\xC0\xCE MS"), std::string::npos);

    // A negative length byte at 24 does not point backwards: no merge.
    std::string negative = discount;
    // As a signed byte 0xFD is -3.
    negative[24] = static_cast<char>(0xFD);
    Work left(negative);
    EXPECT_EQ(Merge(left, 6, kBlock), 0);
    EXPECT_EQ(left.Text(), negative);

    // The telegram's field after F1 leads past its end: refused.
    std::string cut = discount.substr(0, discount.size() - 2) + "\x7F";
    Work refused(cut);
    EXPECT_EQ(Merge(refused, 6, kBlock), OLVEX_E_WRONG_KIND);
}

TEST(CutIssuerData, CountsThatLeadPastTheAnswerCutNothing) {
    // In the first case the count at 456 says 100 but 20 bytes follow; the second, at 459 bytes,
    // ends inside that four-digit count.
    struct Case {
        const char* name;
        int32_t kind;
        std::string answer;
    } cases[] = {
        {"kind 5 count past the end", 5, std::string(456, 'a') + "0100" + std::string(20, 'x')},
        {"kind 5 too short", 5, std::string(459, 'a')},
        {"kind 6 field past the end", 6, std::string(6, 'a') + "IC" + std::string(74, 'a') + F("s") + "\x50" "xx"},
        {"kind 6 negative field", 6, std::string(6, 'a') + "IC" + std::string(74, 'a') + "\xF0" "xxxxxxxx"},
        {"kind 6 not IC", 6, std::string(6, 'a') + "MS" + std::string(74, 'a') + F("s") + F("a") + F("b") + F("c")},
    };
    for (const Case& c : cases) {
        std::string a = c.answer;
        // Zeroed so that a first byte written by a failed cut would show.
        char out[16] = {};
        int32_t n = CutIssuerData(reinterpret_cast<uint8_t*>(&a[0]), static_cast<int32_t>(a.size()), c.kind,
                                  out, "RequestEnc");
        EXPECT_EQ(n, static_cast<int32_t>(c.answer.size())) << c.name;
        EXPECT_EQ(a, c.answer) << c.name;
        EXPECT_EQ(out[0], '\0') << c.name;
    }
}

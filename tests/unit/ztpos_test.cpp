// The routes and character fixes of the ZTPOS front.
#include <gtest/gtest.h>

#include <string>

#include "approval/ztpos.h"
#include "enc_fixtures.h"

using namespace ox;
using namespace olvextest;

namespace {

// FFFFFF takes offsets 108 to 113, so 114 is the first byte after it. The dots elsewhere match
// none of the characters the route depends on.
std::string Request(const std::string& code, size_t n = 130) {
    std::string t = Kind6Telegram(code, 24, std::string(n - 24, '.'));
    return Put(t, 108, "FFFFFF");
}

// Credit goes to kRequest only with kind 6, flag 0x08, FFFFFF at 108 and a 9 at 114 (116 for
// "Hc"); the credit cases after the first two each break one of these. The request cut to 114
// bytes ends at offset 113, so there is no 9 to look at. For point, a block of three characters
// counts as none, while four are enough.
TEST(Ztpos, ChoosesTheRoute) {
    struct {
        const char* name;
        int32_t kind;
        uint32_t flags;
        std::string request;
        const char* block;
        ZtposRoute route;
    } cases[] = {
        {"credit 9 at 114", 6, 0x08, Put(Request("HA"), 114, "9"), "4943", ZtposRoute::kRequest},
        {"credit 9 at 116", 6, 0x09, Put(Request("Hc"), 116, "9"), "4943", ZtposRoute::kRequest},
        {"credit without 9", 6, 0x08, Request("HA"), "4943", ZtposRoute::kRequestEnc},
        {"credit without FFFFFF", 6, 0x08, Put(Put(Request("HC"), 114, "9"), 110, "0"), "4943", ZtposRoute::kRequestEnc},
        {"credit without flag 0x08", 6, 0x01, Put(Request("Ha"), 114, "9"), "4943", ZtposRoute::kRequestEnc},
        {"credit of kind 5", 5, 0x08, Put(Request("HA"), 114, "9"), "4943", ZtposRoute::kRequestEnc},
        {"credit too short for 114", 6, 0x08, Request("HA").substr(0, 114), "4943", ZtposRoute::kRequestEnc},
        {"point without block", 6, 0x08, Request("HE"), nullptr, ZtposRoute::kRequestBlankSpaces},
        {"point with a short block", 6, 0x08, Request("He"), "494", ZtposRoute::kRequestBlankSpaces},
        {"point with a block", 6, 0x08, Request("He"), "4943", ZtposRoute::kRequestEnc},
        {"point without flag 0x08", 6, 0x10, Request("HE"), nullptr, ZtposRoute::kRequestEnc},
        {"cash", 6, 0x08, Request("HI"), nullptr, ZtposRoute::kRequestEnc},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseZtposRoute(c.kind, c.flags, reinterpret_cast<const uint8_t*>(c.request.data()),
                                   static_cast<int32_t>(c.request.size()), c.block),
                  c.route);
    }
}

TEST(Ztpos, BlanksSpacesOutsideTheCardField) {
    struct {
        char at24;
        size_t length;
        size_t firstKept, lastKept;  // spaces kept: m + 34 .. m + 53
    } cases[] = {{'\x03', 120, 42, 61}, {'\x00', 80, 36, 55}, {'\x0F', 70, 66, 69}};
    // Byte 24 gives m = 2 * (value + 1). For 3, m is 8 and the spaces at 42 to 61 stay; for 15, m
    // is 32 and the field 66 to 85 is cut off at 69 by the length of 70.
    for (const auto& c : cases) {
        std::string r(c.length, ' ');
        r[24] = c.at24;
        BlankPointSpaces(reinterpret_cast<uint8_t*>(&r[0]), static_cast<int32_t>(r.size()));
        for (size_t i = 0; i < r.size(); ++i) {
            // This byte holds the value m comes from, not a space, so the rule for spaces does not
            // apply.
            if (i == 24) continue;
            bool kept = i >= c.firstKept && i <= c.lastKept;
            EXPECT_EQ(r[i], kept ? ' ' : '\0') << "at " << i << " with m from " << int(c.at24);
        }
    }
    std::string negative(60, ' ');  // m = 2 * (-128 + 1): nothing before the field, all after
    negative[24] = '\x80';
    // Here m is -254, so the kept range would be -220 to -201, wholly before the buffer, and every
    // space becomes zero.
    BlankPointSpaces(reinterpret_cast<uint8_t*>(&negative[0]), 60);
    EXPECT_EQ(negative, std::string(24, '\0') + '\x80' + std::string(35, '\0'));
}

TEST(Ztpos, FixesKind6AnswerCharacters) {
    // The explicit length of 15 keeps the zero bytes inside the string. The literals are split so
    // that a hexadecimal escape does not take in the letters or digits after it.
    const std::string answer = std::string("\x02" "0012\x00\x02\x03" "AB\x00\x03" "CC1", 15);
    std::string a = answer;
    // The STX at 6 becomes '2' and the ETX at 7 becomes '3', while the ETX at 11 is the first of
    // the last four bytes and stays.
    FixZtposAnswer(6, reinterpret_cast<uint8_t*>(&a[0]), 15);
    // Byte 0 and the last four keep their STX and ETX; zero bytes become spaces.
    EXPECT_EQ(a, std::string("\x02" "0012 23AB \x03" "CC1"));
    a = answer;
    FixZtposAnswer(5, reinterpret_cast<uint8_t*>(&a[0]), 15);
    EXPECT_EQ(a, answer);
    // A negative length must change nothing, even for kind 6; the text still equals the original
    // here because kind 5 left it alone.
    FixZtposAnswer(6, reinterpret_cast<uint8_t*>(&a[0]), -8);
    EXPECT_EQ(a, answer);
}

}  // namespace

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "approval/cancel.h"

using namespace ox;

namespace {
TelegramView View(const std::string& s) {
    return TelegramView{reinterpret_cast<const uint8_t*>(s.data()), static_cast<int32_t>(s.size())};
}
int32_t Build(int32_t kind, const std::string& req, const std::string& ans, std::vector<uint8_t>& out) {
    return BuildCancellation(out.data(), kind, View(req), View(req), View(ans), CancelRules::kAll);
}
}  // namespace

TEST(BuildCancellation, RulesWhosePositionsLieOutsideTheTelegramsDoNotApply) {
    std::vector<uint8_t> out(kTelegramMax);
    struct Case {
        const char* name;
        int32_t kind;
        std::string req, ans;
    } cases[] = {
        // kind 4 "JA": writes up to 145 into a 130-byte request
        {"request too short", 4, std::string(5, '0') + "JA" + std::string(123, 'x'),
         std::string(33, 'x') + "O" + std::string(66, 'x')},
        // kind 4 "JA": reads the answer up to 90, only 60 arrived
        {"answer too short", 4, std::string(5, '0') + "JA" + std::string(293, 'x'),
         std::string(33, 'x') + "O" + std::string(26, 'x')},
        // kind 8 "D1" with the approval mark missing from a short answer
        {"approval mark outside", 8, "xxD1" + std::string(246, 'x'), std::string(20, '0')},
        // kind 6 "I": the length bytes lead past the end
        {"kind 6 tail past the end", 6, std::string(9, 'x') + "I" + std::string(16, 'x') + "\x7F" + std::string(40, 'x'),
         std::string(26, 'x') + "OO" + std::string(20, 'x')},
        // kind 1 "CA" whose first FS comes too late for the 132 bytes after it
        {"kind 1 FS near the end", 1, "\x02" "CA" + std::string(40, 'x') + "\x1C" + std::string(20, 'x'),
         std::string(27, 'x') + "O" + std::string(72, 'x')},
    };
    for (const Case& c : cases) EXPECT_EQ(Build(c.kind, c.req, c.ans, out), 0) << c.name;
}

TEST(BuildCancellation, NegativeLengthBytesStayInsideTheTelegram) {
    // A kind-6 "I" request whose length bytes step backwards and forwards.
    std::string req(200, 'x');
    req[9] = 'I';
    req[26] = static_cast<char>(0xF0);  // -16: p = 26 - 16 + 2 = 12
    req[12] = '\x05';                    // p = 18
    req[18] = '\x01';                    // p = 20, then + 37 = 57
    std::string ans(100, 'a');
    ans.replace(26, 2, "OO");
    std::vector<uint8_t> out(kTelegramMax);
    ASSERT_EQ(Build(6, req, ans, out), 200);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data()) + 57 + 12, 6), ans.substr(28, 6));
}

TEST(BuildCancellation, RandomTelegramsNeverLeaveTheBuffers) {
    std::mt19937 rng(7);
    std::vector<uint8_t> out(kTelegramMax);
    const char* alphabet = "0O1aAIHJKLMNPBDCSEqb\x1C\r\x02\x03 =>";
    const size_t letters = std::strlen(alphabet);
    for (int round = 0; round < 3000; ++round) {
        std::string req(rng() % 700, 'x'), ans(rng() % 500, 'x');
        for (char& ch : req) ch = alphabet[rng() % letters];
        for (char& ch : ans) ch = alphabet[rng() % letters];
        for (int32_t kind = 1; kind <= 9; ++kind) {
            int32_t n = Build(kind, req, ans, out);
            EXPECT_GE(n, 0);
            EXPECT_LE(n, kTelegramMax);
        }
    }
}

TEST(FindNthChar, CountsOccurrencesBeforeTheEnd) {
    const std::string t = std::string("a\x1C" "b\x1C" "c", 5);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(t.data());
    EXPECT_EQ(FindNthChar(p, 5, 0x1C, 1), 2);
    EXPECT_EQ(FindNthChar(p, 5, 0x1C, 2), 4);
    EXPECT_EQ(FindNthChar(p, 5, 0x1C, 3), 0);
    EXPECT_EQ(FindNthChar(p, 3, 0x1C, 2), 0);  // the length bounds the search
    const uint8_t withNul[] = {'a', 0, 0x1C};
    EXPECT_EQ(FindNthChar(withNul, 3, 0x1C, 1), 0);
}

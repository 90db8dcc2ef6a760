// Which terminal answers count as approvals for the network counters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "approval/multi_van.h"

using namespace ox;

namespace {
// Lays each text over 4096 spaces at its offset, without the terminating zero, so bytes no case
// mentions are spaces and the answer has no string end.
bool Approved(std::initializer_list<std::pair<size_t, const char*>> puts) {
    std::vector<uint8_t> a(4096, ' ');
    for (const auto& p : puts) std::memcpy(a.data() + p.first, p.second, std::strlen(p.second));
    return VanAnswerApproved(a.data());
}
}  // namespace

// Each refusal changes one thing in an approved answer. In the card layout "10O" at 33 puts the O
// at 35; in the other, 0210 at 9 needs an O at 40, no E at 291 and a code other than SP.
TEST(VanAnswerApproved, TheTwoLayouts) {
    struct Case {
        const char* name;
        bool approved;
        std::initializer_list<std::pair<size_t, const char*>> puts;
    } cases[] = {
        {"card answer", true, {{5, "CJ"}, {33, "10O"}}},
        {"card answer not 10", false, {{5, "CJ"}, {33, "11O"}}},
        {"card answer not O", false, {{5, "CJ"}, {33, "10X"}}},
        {"0210 with O", true, {{5, "D1"}, {9, "0210"}, {40, "O"}}},
        {"0210 with E at 291", false, {{5, "D1"}, {9, "0210"}, {40, "O"}, {291, "E"}}},
        {"0210 of code SP", false, {{5, "SP"}, {9, "0210"}, {40, "O"}}},
        {"0210 without O", false, {{5, "D1"}, {9, "0210"}, {40, "X"}}},
        {"0410 with O", false, {{5, "D1"}, {9, "0410"}, {40, "O"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(Approved(c.puts), c.approved) << c.name;
}

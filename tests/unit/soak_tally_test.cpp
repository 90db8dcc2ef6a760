// The soak run's count of numbered replies: what it calls lost, duplicated
// and overtaken (a reply buffer refilled before the window read it).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seq_tally.h"

namespace {
using olvexsoak::SeqTally;
using olvexsoak::Tally;

constexpr long kUnreadable = -1;
const uint64_t kSettle = SeqTally::kConfirm + 50;  // messages in step before the case's own

// 1 .. kSettle in step, then the case's readings (kUnreadable: no number).
Tally TallyOf(const std::vector<long>& readings) {
    SeqTally t;
    for (uint64_t i = 1; i <= kSettle; ++i) t.Add(i);
    for (long r : readings) {
        if (r == kUnreadable) t.Unreadable();
        else t.Add(kSettle + static_cast<uint64_t>(r));
    }
    return t.Get();
}

std::vector<long> Count(long from, long to) {
    std::vector<long> v;
    for (long i = from; i <= to; ++i) v.push_back(i);
    return v;
}

std::vector<long> Join(std::vector<long> a, const std::vector<long>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    const char* name;
    std::vector<long> readings;  // numbers after the settling run, 1 = kSettle + 1
    uint64_t lost, duplicated, overtaken;
};

TEST(SoakTally, TellsRefilledBuffersFromLostAndDoubledReplies) {
    const long run = static_cast<long>(SeqTally::kConfirm) + 5;
    const Case cases[] = {
        {"in step", Count(1, 10), 0, 0, 0},
        // Replies 1 to 4 in one read: messages 1 to 3 find reply 4 there.
        {"slot refilled by a batch", Join({4, 4, 4, 4}, Count(5, 9)), 0, 0, 3},
        {"read while refilled", {1, kUnreadable, 3, 4}, 0, 0, 0},
        // The SPDCAT ring: message 2 finds the frame 16 later.
        {"ring entry reused", {1, 18, 3, 4}, 0, 0, 1},
        {"reply without a message", Join({1, 3}, Count(4, run)), 1, 0, SeqTally::kConfirm},
        {"reply posted twice", {1, 2, 2, 3, 4}, 0, 1, 0},
        {"unreadable message too many", {1, 2, kUnreadable, 3, 4}, 0, 1, 0},
        // Swapped replies: a doubled one and, never caught up, a lost one.
        {"replies out of order", Join({2, 1}, Count(3, run)), 1, 1, SeqTally::kConfirm + 1},
        // Ahead at the end: not judged, shown.
        {"ahead at the end", Join({1}, Count(3, 40)), 0, 0, 38},
    };
    for (const Case& c : cases) {
        Tally t = TallyOf(c.readings);
        EXPECT_EQ(t.lost, c.lost) << c.name;
        EXPECT_EQ(t.duplicated, c.duplicated) << c.name;
        EXPECT_EQ(t.overtaken, c.overtaken) << c.name;
        EXPECT_EQ(t.messages, kSettle + c.readings.size()) << c.name;
        EXPECT_EQ(t.aheadAtEnd, std::string(c.name) == "ahead at the end" ? 38u : 0u) << c.name;
    }
}

TEST(SoakTally, FirstMessageOvertakenOnlyMovesTheStart) {
    SeqTally t;
    t.Add(17);  // reply 1's buffer already held reply 17
    for (uint64_t i = 2; i <= 40; ++i) t.Add(i);
    Tally r = t.Get();
    EXPECT_EQ(r.lost, 0u);
    EXPECT_EQ(r.duplicated, 0u);
    EXPECT_EQ(r.first, 17u);
    EXPECT_EQ(r.last, 40u);
}

TEST(SoakTally, FindsTheNumberBehindItsTag) {
    struct {
        const char* data;
        char tag;
        bool found;
        uint64_t seq;
    } const cases[] = {
        {"R00000042", 'R', true, 42},
        {"\x02" "0010C00000389\x03" "C", 'C', true, 389},  // a CAT frame: the length digits come first
        {"COM3\x1cN12345678", 'N', true, 12345678},        // behind a port-name prefix
        {"SS0000001", 'S', false, 0},                      // seven digits after the second S
        {"R0000004", 'R', false, 0},
        {"P00000x01", 'P', false, 0},
        {"", 'Q', false, 0},
    };
    for (const auto& c : cases) {
        uint64_t seq = 0;
        EXPECT_EQ(olvexsoak::FindNumber(c.data, c.tag, &seq), c.found) << c.data;
        if (c.found) EXPECT_EQ(seq, c.seq) << c.data;
    }
}

}  // namespace

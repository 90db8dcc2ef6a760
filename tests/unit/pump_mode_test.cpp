// Which waits dispatch every window message and which discard user input.
#include <gtest/gtest.h>

#include <string>

#include "approval/pump_mode.h"

using namespace ox;

namespace {
// Overwrites filler at the given offsets. The length holds only while each piece ends inside it:
// "M0000003" at 81 covers bytes 81 to 88 of 90, whereas a piece running past the end would
// lengthen the telegram and so change the case.
std::string Telegram(size_t length, std::initializer_list<std::pair<size_t, std::string>> puts) {
    std::string t(length, 'x');
    for (const auto& p : puts) t.replace(p.first, p.second.size(), p.second);
    return t;
}

bool All(TerminalPeer peer, const std::string& t) {
    return DispatchesEveryMessage(peer, reinterpret_cast<const uint8_t*>(t.data()), static_cast<int32_t>(t.size()));
}
}  // namespace

TEST(PumpMode, TheTelegramDecides) {
    // Rows sit on both sides of each border. For kCat, a K at 81 needs 456 bytes; at 455 a K at 35
    // can still decide, but it does not rescue an M at 81 whose digits are all zero. For
    // kCustomerHost, the K in both accepted rows lies 17 bytes before the end (600 - 583, 700 -
    // 683).
    const TerminalPeer cat = TerminalPeer::kCat, host = TerminalPeer::kCustomerHost;
    struct Case {
        const char* name;
        TerminalPeer peer;
        std::string telegram;
        bool all;
    } cases[] = {
        {"K at 81, 456 bytes", cat, Telegram(456, {{81, "K"}}), true},
        {"K at 81, 455 bytes", cat, Telegram(455, {{81, "K"}}), false},
        {"K at 81, 455 bytes, K at 35", cat, Telegram(455, {{81, "K"}, {35, "K"}}), true},
        {"M at 81 with 1", cat, Telegram(200, {{81, "M0000000000000001"}}), true},
        {"M at 81 with 0", cat, Telegram(400, {{81, "M0000000000000000"}, {35, "K"}}), false},
        {"M at 81, short count field", cat, Telegram(90, {{81, "M0000003"}}), true},
        {"K at 35, 354 bytes", cat, Telegram(354, {{35, "K"}}), true},
        {"K at 35, 353 bytes", cat, Telegram(353, {{35, "K"}}), false},
        {"X at 81, 400 bytes", cat, Telegram(400, {{81, "X"}}), false},
        {"short telegram", cat, Telegram(20, {}), false},
        {"600 with K at 583", host, Telegram(600, {{583, "K"}}), true},
        {"700 with K at 683", host, Telegram(700, {{683, "K"}}), true},
        {"601 with K at 583", host, Telegram(601, {{583, "K"}}), false},
        {"700 with K at 583", host, Telegram(700, {{583, "K"}}), false},
        {"the CAT rule does not hold for the host", host, Telegram(456, {{81, "K"}}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(All(c.peer, c.telegram), c.all) << c.name;
}

// The rows pin both edges of three dropped ranges: 0x00A0 to 0x00AD, 0x00FF to 0x0109 and 0x0200
// to 0x020E. Moving an edge by one fails the row beside it.
TEST(PumpMode, DiscardedInputRanges) {
    struct Case {
        uint32_t message;
        bool dropped;
    } cases[] = {
        {0x009F, false}, {0x00A0, true},  {0x00AD, true},  {0x00AE, false}, {0x00FE, false}, {0x00FF, true},
        {0x0100, true},  {0x0109, true},  {0x010A, false}, {0x01FF, false}, {0x0200, true},  {0x020E, true},
        {0x020F, false}, {0x000F, false}, {0x0113, false}, {0x0400, false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsDiscardedInput(c.message), c.dropped) << std::hex << c.message;
}

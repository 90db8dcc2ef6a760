/*
 * Exercises core helpers without a device attached: closing a device family whose receive side
 * never answers, packing a reply slot, turning a text of seconds into a limit, and drawing random
 * digits. The close test plants the handle and the running flag by hand, then depends on the order
 * close, check, open, because the open must meet the state the failed close left behind. The other
 * tests stand alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <set>
#include <string>

#include "core/device_family.h"
#include "core/random_digits.h"
#include "core/reply_wait.h"
#include "reader/reader_sync.h"

using namespace ox;

TEST(FamilyAsyncClose, ThreadThatNeverConfirmsGivesTimeOutAndKeepsThePort) {
    LogTarget log{"unit-logs", "olvexcomm.unit"};
    static DeviceFamilyState f{log, 0x400};
    f.handle.store(12345);  // held, but no receive thread to confirm
    f.running.store(1);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(FamilyAsyncClose(f, "UnitClose"), -1460);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0).count();
    // The lower bound shows that the close really waits for a confirmation, the upper one that it
    // gives up.
    EXPECT_GE(ms, 2500);
    EXPECT_LT(ms, 10000);
    EXPECT_EQ(f.running.load(), 0);
    EXPECT_EQ(f.handle.load(), 12345u);
    // The failed close left the handle at 12345, so an open must be turned down.
    EXPECT_EQ(FamilyAsyncOpen(f, nullptr, nullptr, "UnitOpen"), -1247);
    f.handle.store(0);
}

TEST(PutReply, PrefixAndDataNeverPassTheSlot) {
    static uint8_t slot[kReplySlotSize + 8];
    std::memset(slot, 0xEE, sizeof slot);
    std::string data(4090, 'd');
    size_t n = PutReply(slot, "COM12\x1C", 6, reinterpret_cast<const uint8_t*>(data.data()), data.size());
    EXPECT_EQ(n, kReplySlotSize - 1);  // room for the NUL stays
    EXPECT_EQ(std::memcmp(slot, "COM12\x1C", 6), 0);
    EXPECT_EQ(slot[kReplySlotSize - 2], 'd');
    // The fill byte survives at the last index, so PutReply leaves that place free without writing
    // the NUL itself.
    EXPECT_EQ(slot[kReplySlotSize - 1], 0xEE);
    EXPECT_EQ(PutReply(slot, "", 0, reinterpret_cast<const uint8_t*>("ab"), 2), 2u);
}

TEST(SecondsLimit, DecimalValuePlusOneSecond) {
    // Text that doesn't start with a number counts as 0, and "3x" as 3. The twenty nines are
    // capped at 2000000 seconds: (2000000 + 1) * 1000 = 2000001000.
    struct Case {
        const char* text;
        int64_t ms;
    } cases[] = {
        {"20", 21000}, {"-1", 0}, {"abc", 1000}, {"", 1000}, {"3x", 4000}, {" 5", 6000},
        {"-5", -4000}, {"99999999999999999999", 2000001000},
    };
    for (const Case& c : cases) EXPECT_EQ(SecondsLimitMs(c.text), c.ms) << c.text;
}

TEST(RandomDigits, DigitsOnlyAndEveryDigitTurnsUp) {
    char buf[1000];
    ASSERT_TRUE(RandomDigits(sizeof buf, buf));
    std::set<char> seen;
    for (char c : buf) {
        ASSERT_TRUE(c >= '0' && c <= '9') << int(c);
        seen.insert(c);
    }
    EXPECT_EQ(seen.size(), 10u);
    char a[32], b[32];
    ASSERT_TRUE(RandomDigits(32, a));
    ASSERT_TRUE(RandomDigits(32, b));
    EXPECT_NE(std::memcmp(a, b, 32), 0);
}

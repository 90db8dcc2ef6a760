/*
 * Checks that a burst appends chunks up to a fixed store size, counts the bytes beyond it, and
 * starts afresh after Clear.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cat/qr_family.h"

using namespace ox::qr;

TEST(QrBurst, KeepsWhatFitsTheScanStoreAndCountsTheRest) {
    Burst b;
    std::string first(3000, 'a'), second(2000, 'b');
    b.Add(reinterpret_cast<const uint8_t*>(first.data()), first.size());
    EXPECT_EQ(b.count(), 3000u);
    EXPECT_EQ(b.dropped(), 0u);
    // This chunk is split, not refused: its first kScanStoreSize - 3000 bytes are kept and the
    // rest counted.
    b.Add(reinterpret_cast<const uint8_t*>(second.data()), second.size());
    EXPECT_EQ(b.count(), kScanStoreSize);
    EXPECT_EQ(b.dropped(), 5000u - kScanStoreSize);
    EXPECT_EQ(std::memcmp(b.data(), first.data(), 3000), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()) + 3000, kScanStoreSize - 3000),
              std::string(kScanStoreSize - 3000, 'b'));
    // The store is already full, so this byte only raises the dropped count by one.
    b.Add(reinterpret_cast<const uint8_t*>("c"), 1);
    EXPECT_EQ(b.dropped(), 5001u - kScanStoreSize);
    b.Clear();
    EXPECT_EQ(b.count(), 0u);
    EXPECT_EQ(b.dropped(), 0u);
    b.Add(reinterpret_cast<const uint8_t*>("xyz"), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), b.count()), "xyz");
}

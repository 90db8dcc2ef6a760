// The platform's strong random source through RandomBytes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "crypto/random.h"

namespace {

TEST(RandomBytes, FillsEveryByteWithFreshValues) {
    std::vector<uint8_t> a(4096, 0), b(4096, 0);
    ASSERT_TRUE(ox::RandomBytes(a.data(), a.size()));
    ASSERT_TRUE(ox::RandomBytes(b.data(), b.size()));
    EXPECT_NE(a, b);
    // 4096 uniform bytes take nearly every value; a stuck source does not.
    std::set<uint8_t> seen(a.begin(), a.end());
    EXPECT_GT(seen.size(), 240u);
    size_t ones = 0;
    for (uint8_t v : a)
        for (int i = 0; i < 8; ++i) ones += (v >> i) & 1;
    EXPECT_GT(ones, 4096u * 4 - 600);
    EXPECT_LT(ones, 4096u * 4 + 600);
    EXPECT_TRUE(ox::RandomBytes(nullptr, 0));
}

}  // namespace

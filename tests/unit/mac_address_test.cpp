/*
 * Checks the text form of an adapter address, first on fixed lists and then on the machine's own
 * adapters. The formatter takes the first address that is not empty and does not begin with a zero
 * byte, and gives an empty text if there is none.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "utility/mac_address.h"

using namespace ox;
using platform::AdapterAddress;

TEST(FormatFirstMac, SkipsAddressesBeginningWithZero) {
    struct Case {
        std::vector<AdapterAddress> list;
        const char* text;
    } cases[] = {
        {{{6, {0x00, 0x11, 0x22, 0x33, 0x44, 0x55}}}, ""},
        {{{6, {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}}, {6, {0x3C, 0x4a, 0x05, 0xb0, 0x0C, 0xd1}}},
         "3C-4A-05-B0-0C-D1"},
        {{{8, {0x01, 2, 3, 4, 5, 6, 7, 0xFE}}}, "01-02-03-04-05-06-07-FE"},
        {{{0, {}}, {1, {0xA0}}}, "A0"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        char out[kMacTextMax + 1];
        // The filling makes a missing NUL show up in the comparison; the count returned leaves the
        // NUL out.
        std::memset(out, 'x', sizeof out);
        size_t n = FormatFirstMac(c.list.data(), c.list.size(), out);
        EXPECT_STREQ(out, c.text);
        EXPECT_EQ(n, std::strlen(c.text));
    }
}

TEST(ReadMacAddress, GivesPairsOfUpperCaseDigits) {
    char out[kMacTextMax + 1] = {};
    if (!ReadMacAddress(out)) GTEST_SKIP() << "no IPv4 adapter on this machine";
    std::string t = out;
    if (t.empty()) return;
    // n pairs with n - 1 dashes between them make 3n - 1 characters, such as 17 for six bytes.
    ASSERT_EQ((t.size() + 1) % 3, 0u) << t;
    for (size_t i = 0; i < t.size(); ++i) {
        if (i % 3 == 2) EXPECT_EQ(t[i], '-') << t;
        else EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(t[i])) && !std::islower(t[i])) << t;
    }
    EXPECT_NE(t.substr(0, 2), "00");
}

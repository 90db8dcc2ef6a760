// The one-time code: decrypting it under the identifier's key gives back
// the packed code text, so each case states the code text it must carry.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/codec.h"
#include "crypto/des.h"
#include "scratch.h"
#include "utility/otc.h"
#include "utility/time_text.h"

using namespace ox;

namespace {

// The 13 packed bytes under the code: X = first block, Y = X5-X7 and the
// packed bytes 8 to 12.
std::string PackedUnder(const std::string& otc, const std::string& key) {
    // The two blocks overlap by three bytes, so they have to be undone from the end. Bytes 5 to 12
    // are decrypted first; they give back X5 to X7, without which the first block is incomplete,
    // and the last five packed bytes. Only then can X be put together and decrypted into the first
    // eight.
    uint8_t bytes[13];
    // The text returned here matches no expected code, so a bad digit fails the comparison in the
    // calling test.
    if (!HexDecode(otc.c_str(), bytes, 13)) return "not hexadecimal";
    const uint8_t* k = reinterpret_cast<const uint8_t*>(key.data());
    uint8_t x[8], tail[8], packed[13];
    DesCryptBlock(0, bytes + 5, k, tail);
    std::memcpy(x, bytes, 5);
    std::memcpy(x + 5, tail, 3);
    DesCryptBlock(0, x, k, packed);
    std::memcpy(packed + 8, tail + 3, 5);
    char hex[27];
    HexEncode(packed, 13, hex);
    return hex;
}

// The code text is 16 value digits, then month, day, hour, minute and second. The date is
// normalised before the year is judged odd or even: second 60 of 31 December 2024 becomes 1
// January 2025, an odd year, so the month is 1 + 12 = 13 and the text ends in 1301000000.
TEST(Otc, CarriesTheCodeText) {
    const struct {
        const char* what;
        const char* id;
        const char* key;  // characters 3 to 10 of the space-filled identifier
        const char* value;
        const char* date;
        const char* packed;  // the code text, digits packed as BCD
    } kCases[] = {
        {"odd year: month + 12", "AB1234567", "1234567 ", "1234567890123456", "20230115093005",
         "12345678901234561315093005"},
        {"even year", "AB1234567", "1234567 ", "1234567890123456", "20240115093005",
         "12345678901234560115093005"},
        {"30 February 2024 is 1 March", "POS0000001", "S0000001", "0000000000000001", "20240230120000",
         "00000000000000010301120000"},
        {"30 February 2023 is 2 March", "POS0000001", "S0000001", "0000000000000001", "20230230120000",
         "00000000000000011502120000"},
        {"second 60 of New Year's Eve", "POS0000001", "S0000001", "9999999999999999", "20241231235960",
         "99999999999999991301000000"},
        {"three characters: the third and seven spaces", "XYZ", "Z       ", "1111222233334444",
         "20240601000000", "11112222333344440601000000"},
        {"empty identifier", "", "        ", "1111222233334444", "20240601000000", "11112222333344440601000000"},
        {"only 16 of 20 value characters", "AB1234567", "1234567 ", "12345678901234567890", "20240115093005",
         "12345678901234560115093005"},
        {"a pair up to its first non-digit", "AB1234567", "1234567 ", "1234567890123456", "2024ab15x9300599",
         "12345678901234562415003005"},  // month 0: December 2023
        {"letters pack by their distance to '0'", "AB1234567", "1234567 ", "AB34567890123456", "20240115093005",
         "22345678901234560115093005"},  // ('A' - '0') * 16 + ('B' - '0') = 290 mod 256
    };
    for (const auto& c : kCases) {
        char out[kOtcLength + 1];
        std::memset(out, '#', sizeof out);
        ASSERT_EQ(GenerateOtc(c.id, c.value, c.date, out), 30) << c.what;
        // The code is 30 characters without a NUL, so the byte behind it must be untouched.
        EXPECT_EQ(out[30], '#') << c.what;
        const std::string otc(out, 30);
        // Only the first 26 characters are the encrypted part, 13 bytes in upper-case hex.
        for (size_t i = 0; i < 26; ++i) ASSERT_TRUE(std::strchr("0123456789ABCDEF", otc[i]) != nullptr) << otc;
        EXPECT_EQ(PackedUnder(otc, c.key), c.packed) << c.what;
        // The last four characters repeat minute and second unencrypted: for 093005 the code ends
        // in 3005.
        EXPECT_EQ(otc.substr(26), std::string(c.packed + 22, 4)) << c.what;  // minute and second
        char again[kOtcLength];
        // The same input must give the same code, so nothing from the clock or from an earlier
        // call may enter it.
        GenerateOtc(c.id, c.value, c.date, again);
        EXPECT_EQ(std::string(again, 30), otc) << c.what;
    }
}

// The identifier may have up to 10 characters, while the value needs at least 16 and the date 14.
// Each case breaks one of these by a single character, and the buffer must stay as it was, without
// even a part of the code.
TEST(Otc, LengthChecksWriteNothing) {
    const struct {
        const char *id, *value, *date;
    } kCases[] = {
        {"ABCDEFGHIJK", "1234567890123456", "20240115093005"},  // 11 characters
        {"ABC", "123456789012345", "20240115093005"},
        {"ABC", "1234567890123456", "2024011509300"},
    };
    for (const auto& c : kCases) {
        char out[kOtcLength];
        std::memset(out, '#', sizeof out);
        EXPECT_EQ(GenerateOtc(c.id, c.value, c.date, out), -1) << c.id << " " << c.value << " " << c.date;
        EXPECT_EQ(std::string(out, sizeof out), std::string(30, '#'));
    }
    // Exactly 10 characters are still accepted, which fixes the limit from the other side.
    char out[kOtcLength];
    EXPECT_EQ(GenerateOtc("ABCDEFGHIJ", "1234567890123456", "20240115093005", out), 30);
}

// Fields out of range carry into the next larger one, and zero counts backwards. 99:99:99 is 99
// seconds = 1:39, then 100 minutes = 1:40, then 100 hours = 4 days and 4 hours, so 1 January
// becomes 5 January 04:40:39. Month 0 is December of the year before, and its day 0 is 30
// November.
TEST(CivilTime, RollsOverLikeTheCalendar) {
    const struct {
        CivilTime in, out;
    } kCases[] = {
        {{2024, 2, 30, 12, 0, 0}, {2024, 3, 1, 12, 0, 0}},
        {{2023, 2, 29, 0, 0, 0}, {2023, 3, 1, 0, 0, 0}},
        {{1900, 2, 29, 0, 0, 0}, {1900, 3, 1, 0, 0, 0}},  // no leap year
        {{2000, 2, 29, 0, 0, 0}, {2000, 2, 29, 0, 0, 0}},  // a leap year
        {{2024, 13, 1, 0, 0, 0}, {2025, 1, 1, 0, 0, 0}},
        {{2024, 0, 0, 0, 0, 0}, {2023, 11, 30, 0, 0, 0}},
        {{2024, 12, 31, 23, 59, 60}, {2025, 1, 1, 0, 0, 0}},
        {{2024, 1, 1, 99, 99, 99}, {2024, 1, 5, 4, 40, 39}},
        {{0, 0, 0, 0, 0, 0}, {-1, 11, 30, 0, 0, 0}},
        {{9999, 99, 99, 99, 99, 99}, {10007, 6, 11, 4, 40, 39}},
    };
    for (const auto& c : kCases) {
        const CivilTime t = NormaliseCivilTime(c.in);
        EXPECT_EQ((std::vector<int32_t>{t.year, t.month, t.day, t.hour, t.minute, t.second}),
                  (std::vector<int32_t>{c.out.year, c.out.month, c.out.day, c.out.hour, c.out.minute,
                                        c.out.second}))
            << c.in.year << "-" << c.in.month << "-" << c.in.day;
    }
}

TEST(CivilTime, CurrentTimeTextIsTheLocalTime) {
    // The time is taken before and after the call, so the test holds even when a second passes in
    // between.
    const std::string before = olvextest::LocalTimeText("%Y%m%d%H%M%S");
    char text[16];
    std::memset(text, '#', sizeof text);
    CurrentTimeText(text);
    const std::string after = olvextest::LocalTimeText("%Y%m%d%H%M%S");
    EXPECT_EQ(text[14], '\0');
    // The text fills 16 bytes: 14 digits and two NULs.
    EXPECT_EQ(text[15], '\0');
    const std::string now(text);
    // Comparing the texts compares the times, since the digits have a fixed width and run from
    // year down to second.
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

}  // namespace

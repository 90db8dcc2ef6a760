// The one-time code and key exports through the real library.  The DES
// content of the code is checked in the unit and oracle tests; here the
// field rules show as codes that must or must not be equal.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "olvexcomm.h"

namespace {

std::string Otc(const char* id, const char* value, const char* date) {
    char out[31];
    std::memset(out, '#', sizeof out);
    const int32_t r = GenerateOTC(id, value, date, out);
    EXPECT_EQ(out[30], '#') << "wrote past 30 characters";
    return r == 30 ? std::string(out, 30) : "result " + std::to_string(r);
}

TEST(OtcExport, FieldRules) {
    const char* v = "1234567890123456";
    const std::string base = Otc("POS0000001", v, "20230115093005");
    ASSERT_EQ(base.size(), 30u);
    EXPECT_EQ(base.substr(26), "3005");
    EXPECT_EQ(base.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(Otc("POS0000001", v, "20230115093005"), base) << "two calls differ";
    const struct {
        const char* what;
        std::string a, b;
        bool same;
    } kCases[] = {
        {"only characters 3 to 10 are the key", Otc("ABZ", v, "20240101000000"), Otc("XYZ", v, "20240101000000"),
         true},
        {"the third character is key", Otc("XYZ", v, "20240101000000"), Otc("XYQ", v, "20240101000000"), false},
        {"spaces fill the identifier", Otc("XYZ", v, "20240101000000"), Otc("XYZ       ", v, "20240101000000"),
         true},
        {"16 of 20 value characters", Otc("ID", "12345678901234567890", "20240101000000"),
         Otc("ID", "1234567890123456", "20240101000000"), true},
        {"30 February 2024 is 1 March", Otc("ID", v, "20240230120000"), Otc("ID", v, "20240301120000"), true},
        {"odd years share month codes", Otc("ID", v, "20230115093005"), Otc("ID", v, "20250115093005"), true},
        {"month 13 is January of the next year", Otc("ID", v, "20241315093005"), Otc("ID", v, "20250115093005"),
         true},
        {"even and odd years differ", Otc("ID", v, "20240115093005"), Otc("ID", v, "20230115093005"), false},
        {"the date counts", Otc("ID", v, "20240115093005"), Otc("ID", v, "20240115093006"), false},
        {"only 14 date characters count", Otc("ID", v, "20240115093005"), Otc("ID", v, "20240115093005999"), true},
    };
    for (const auto& c : kCases) {
        ASSERT_EQ(c.a.size(), 30u) << c.what << ": " << c.a;
        EXPECT_EQ(c.a == c.b, c.same) << c.what;
    }
}

TEST(OtcExport, Refusals) {
    EXPECT_EQ(Otc("ABCDEFGHIJK", "1234567890123456", "20240101000000"), "result -1");
    EXPECT_EQ(Otc("ABC", "123456789012345", "20240101000000"), "result -1");
    EXPECT_EQ(Otc("ABC", "1234567890123456", "2024010100000"), "result -1");
    char out[30];
    EXPECT_EQ(GenerateOTC(nullptr, "1234567890123456", "20240101000000", out), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(GenerateOTC("A", nullptr, "20240101000000", out), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(GenerateOTC("A", "1234567890123456", nullptr, out), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(GenerateOTC("A", "1234567890123456", "20240101000000", nullptr), OLVEX_E_INVALID_PARAMETER);
}

TEST(GenerateKeyExport, DocumentedMixing) {
    uint8_t a[32] = {}, b[16] = {}, c[16] = {}, out[16];
    // Worked by hand: K = a[i] ^ a[31-i]; K = rotl(K, 1) ^ b[i]; rotl(K, 4) ^ c[i].
    a[0] = 0x01, a[31] = 0x80;  // K0 0x81, rotl 1: 0x03
    b[0] = 0x0F;                // 0x0C, rotl 4: 0xC0
    c[0] = 0xAA;                // 0x6A
    a[15] = 0xF0, a[16] = 0x0F; // K15 0xFF
    c[15] = 0x0F;               // 0xF0
    a[7] = 0x40;                // K7 0x40, rotl 1: 0x80, rotl 4: 0x08
    b[9] = 0x01;                // K9 0x01, rotl 4: 0x10
    ASSERT_EQ(GenerateKey(out, a, b, c), 0);
    const uint8_t expected[16] = {0x6A, 0, 0, 0, 0, 0, 0, 0x08, 0, 0x10, 0, 0, 0, 0, 0, 0xF0};
    EXPECT_EQ(std::memcmp(out, expected, 16), 0);
    // The halves of a fold: a reversed gives the same key.
    uint8_t reversed[32], again[16];
    for (int i = 0; i < 32; ++i) reversed[i] = a[31 - i];
    ASSERT_EQ(GenerateKey(again, reversed, b, c), 0);
    EXPECT_EQ(std::memcmp(again, out, 16), 0);
    EXPECT_EQ(GenerateKey(nullptr, a, b, c), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(GenerateKey(out, a, nullptr, c), OLVEX_E_INVALID_PARAMETER);
}

}  // namespace

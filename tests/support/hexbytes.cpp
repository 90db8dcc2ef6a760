/*
 * Converts test fixtures between hexadecimal text and bytes. FromHex takes each pair of digits
 * through Nibble and ends the process on malformed text, so a mistyped fixture never reaches a
 * test as shorter or altered data. ToHex writes lowercase digits only.
 */
#include "hexbytes.h"

#include <cstdio>
#include <cstdlib>

namespace olvextest {

namespace {

int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Bytes FromHex(const std::string& hex) {
    Bytes out;
    if (hex.size() % 2 != 0) {
        std::fprintf(stderr, "odd hex fixture: %s\n", hex.c_str());
        std::abort();
    }
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = Nibble(hex[i]), lo = Nibble(hex[i + 1]);
        if (hi < 0 || lo < 0) {
            std::fprintf(stderr, "bad hex fixture: %s\n", hex.c_str());
            std::abort();
        }
        // The first digit is the high half: "a5" gives 10 * 16 + 5 = 165.
        out.push_back(uint8_t(hi * 16 + lo));
    }
    return out;
}

std::string ToHex(const uint8_t* p, size_t n) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kDigits[p[i] >> 4];
        s += kDigits[p[i] & 15];
    }
    return s;
}

}  // namespace olvextest

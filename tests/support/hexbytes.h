// Hexadecimal fixtures for the cipher tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace olvextest {

using Bytes = std::vector<uint8_t>;

// Either case, no separators; aborts the test binary on a malformed text.
Bytes FromHex(const std::string& hex);
std::string ToHex(const uint8_t* p, size_t n);
inline std::string ToHex(const Bytes& b) { return ToHex(b.data(), b.size()); }

}  // namespace olvextest

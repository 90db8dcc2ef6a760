// The layout of one fuzz input, shared by the target and its seed maker:
// kind selector (even: 5, odd: 6), flags byte, then the telegram, the card
// block and the answer, the first two each after a two-byte big-endian
// length (cut to 4096 bytes), the answer taking what remains.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace olvexfuzz {

constexpr size_t kMaxPart = 4096;

struct Input {
    int32_t kind = 5;
    uint32_t flags = 0;
    std::string telegram, block, answer;
};

inline bool TakePart(const uint8_t*& p, size_t& n, std::string* out) {
    if (n < 2) return false;
    size_t len = (static_cast<size_t>(p[0]) << 8) | p[1];
    p += 2;
    n -= 2;
    if (len > n) len = n;
    out->assign(reinterpret_cast<const char*>(p), len > kMaxPart ? kMaxPart : len);
    p += len;
    n -= len;
    return true;
}

inline Input Parse(const uint8_t* p, size_t n) {
    Input in;
    if (n < 2) return in;
    in.kind = (p[0] & 1) ? 6 : 5;
    in.flags = p[1];
    p += 2;
    n -= 2;
    if (TakePart(p, n, &in.telegram) && TakePart(p, n, &in.block))
        in.answer.assign(reinterpret_cast<const char*>(p), n > kMaxPart ? kMaxPart : n);
    return in;
}

inline std::string Part(const std::string& s) {
    return std::string(1, static_cast<char>(s.size() >> 8)) + static_cast<char>(s.size() & 0xFF) + s;
}

inline std::string Encode(const Input& in) {
    return std::string(1, static_cast<char>(in.kind == 6 ? 1 : 0)) + static_cast<char>(in.flags) + Part(in.telegram) +
           Part(in.block) + in.answer;
}

}  // namespace olvexfuzz

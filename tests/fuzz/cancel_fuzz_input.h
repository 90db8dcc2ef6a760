// The layout of one input of the cancellation fuzz target, shared with its
// seed maker: kind byte (kind = 1 + byte % 10; kind 10 is the AES host's
// key-value telegram), mode byte, then the request and the approval answer
// each after a two-byte big-endian length, and the merged telegram (the
// card-block request's base) taking what remains.
// Mode: bit 0 the card-block request's subset of rules, bit 1 a merged
// base of its own (else the request itself), bit 2 flag 0x04, bit 3 flag
// 0x20000000, bits 4-6 the cancellation conversation's result, bit 7 the
// AES approval's first result -5 (else 0).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace olvexfuzz {

constexpr size_t kCancelPartMax = 4096;
constexpr uint8_t kModeEncSubset = 1, kModeOwnBase = 2, kModeNoCancel = 4, kModeIgnoreEot = 8,
                  kModeAesUnanswered = 0x80;
// The results a cancellation conversation may give, by bits 4-6.
constexpr int32_t kSecondResults[8] = {0, -7, -8, -3, -4, -5, -6, -2};

struct CancelInput {
    int32_t kind = 1;
    uint8_t mode = 0;
    std::string request, answer, base;
};

inline bool TakeCancelPart(const uint8_t*& p, size_t& n, std::string* out) {
    if (n < 2) return false;
    size_t len = (static_cast<size_t>(p[0]) << 8) | p[1];
    p += 2;
    n -= 2;
    if (len > n) len = n;
    out->assign(reinterpret_cast<const char*>(p), len > kCancelPartMax ? kCancelPartMax : len);
    p += len;
    n -= len;
    return true;
}

inline CancelInput ParseCancel(const uint8_t* p, size_t n) {
    CancelInput in;
    if (n < 2) return in;
    in.kind = 1 + p[0] % 10;
    in.mode = p[1];
    p += 2;
    n -= 2;
    if (TakeCancelPart(p, n, &in.request) && TakeCancelPart(p, n, &in.answer))
        in.base.assign(reinterpret_cast<const char*>(p), n > kCancelPartMax ? kCancelPartMax : n);
    return in;
}

inline std::string CancelPart(const std::string& s) {
    return std::string(1, static_cast<char>(s.size() >> 8)) + static_cast<char>(s.size() & 0xFF) + s;
}

inline std::string EncodeCancel(const CancelInput& in) {
    return std::string(1, static_cast<char>(in.kind - 1)) + static_cast<char>(in.mode) +
           CancelPart(in.request) + CancelPart(in.answer) + in.base;
}

}  // namespace olvexfuzz

/*
 * Classifies the bytes held by a receive loop without changing them or keeping state. The pass in
 * cat_pass.cpp uses the answers to wait for more, handle a message or drop bytes up to the next
 * STX.
 */
#include "cat/cat_message.h"

#include <cstdlib>
#include <cstring>

#include "core/frame.h"

namespace ox::cat {

namespace {
constexpr uint8_t kEnq = 0x05;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kShortFrameMarker = 0xB1;
}  // namespace

// "0010" gives 16. The zeroed text ends the digits wherever the bytes held stop; p must hold at
// least one byte.
long CatFrameSize(const uint8_t* p, size_t n) {
    char text[5] = {};
    size_t k = n > 1 ? n - 1 : 0;
    if (k > 4) k = 4;
    std::memcpy(text, p + 1, k);
    return std::strtol(text, nullptr, 10) + 6;
}

int CatMessageCheck(const uint8_t* p, size_t n) {
    if (n >= 1 && (p[0] == kEnq || p[0] == kAck)) return kCatMessageComplete;
    if (n < 3) return kCatMessageLacking;
    if (p[0] == kStx) return static_cast<long>(n) >= CatFrameSize(p, n) ? kCatMessageComplete : kCatMessageLacking;
    const uint8_t* nul = static_cast<const uint8_t*>(std::memchr(p, 0, n));
    // Letters behind a NUL do not count.
    const size_t text = nul != nullptr ? static_cast<size_t>(nul - p) : n;
    for (size_t i = 0; i < text; ++i)
        if (p[i] == 'S' || p[i] == ':' || p[i] == 'E') return kCatMessageLacking;
    return kCatMessageUnknown;
}

bool NeverDestination(const uint8_t* p, size_t n) {
    if (n == 0 || p[0] == kStx) return false;
    return n > 22 || std::memchr(p + 1, kStx, n - 1) != nullptr;
}

size_t BytesBeforeNextStx(const uint8_t* p, size_t n) {
    // The search skips the first byte, so a bad frame's own STX is dropped too and each drop makes
    // progress.
    const void* next = n > 1 ? std::memchr(p + 1, kStx, n - 1) : nullptr;
    return next != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(next) - p) : n;
}

bool IsPartialShortFrame(const uint8_t* p, size_t n) {
    if (n < 2 || n > 5) return false;
    // Byte 4 is tested only once it is held.
    return p[1] == kShortFrameMarker && (n < 5 || p[4] == kEtx);
}

}  // namespace ox::cat

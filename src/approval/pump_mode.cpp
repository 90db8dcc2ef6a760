#include "approval/pump_mode.h"

#include "platform/message_pump.h"

namespace ox {

namespace {
struct MessageRange {
    uint32_t first, last;
};

// User input dropped in the discarding mode.
constexpr MessageRange kDiscardedInput[] = {
    {0x00A0, 0x00AD},  // non-client mouse
    {0x00FF, 0x00FF},  // raw input
    {0x0100, 0x0109},  // keyboard
    {0x0200, 0x020E},  // mouse
};

// The decimal value of a field as a standard parse reads it: leading
// blanks, a sign, then digits up to the first other byte.
int64_t FieldValue(const uint8_t* p, int32_t n) {
    int32_t i = 0;
    while (i < n && (p[i] == ' ' || p[i] == '\t')) ++i;
    bool negative = false;
    if (i < n && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    int64_t v = 0;  // 16 digits at most: no overflow
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) v = v * 10 + (p[i] - '0');
    return negative ? -v : v;
}

bool ByteIs(const uint8_t* r, int32_t length, int32_t at, char c) {
    return at < length && r[at] == static_cast<uint8_t>(c);
}

bool CatDispatchesAll(const uint8_t* r, int32_t length) {
    const bool k = ByteIs(r, length, 81, 'K');
    if (k && length >= 456) return true;
    if (ByteIs(r, length, 81, 'M')) {
        int32_t end = length < 98 ? length : 98;
        return end > 82 && FieldValue(r + 82, end - 82) >= 1;
    }
    return length >= 354 && ByteIs(r, length, 35, 'K');
}
}  // namespace

bool DispatchesEveryMessage(TerminalPeer peer, const uint8_t* request, int32_t length) {
    if (request == nullptr || length <= 0) return false;
    if (peer == TerminalPeer::kCat) return CatDispatchesAll(request, length);
    return (length == 600 && request[583] == 'K') || (length == 700 && request[683] == 'K');
}

bool IsDiscardedInput(uint32_t message) {
    for (const MessageRange& r : kDiscardedInput)
        if (message >= r.first && message <= r.last) return true;
    return false;
}

void PumpUntilDone(const std::atomic<int32_t>& done, bool discardInput) {
    platform::PumpMessagesUntil(done, discardInput ? IsDiscardedInput : nullptr);
}

}  // namespace ox

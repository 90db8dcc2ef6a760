/*
 * Picks the way a POS request is sent and adapts the bytes on both sides of it. The choice rests
 * on the kind, a flag bit, the two-letter code at bytes 8 and 9 and the card block; the request
 * and answer buffers are changed in place.
 */
#include "approval/ztpos.h"

#include <cstring>

namespace ox {
namespace {

bool CodeAt8(const uint8_t* r, int32_t length, const char* const* codes) {
    if (length < 10) return false;
    for (; *codes != nullptr; ++codes)
        if (r[8] == (*codes)[0] && r[9] == (*codes)[1]) return true;
    return false;
}

bool ByteIs(const uint8_t* r, int32_t length, int32_t pos, char c) { return pos < length && r[pos] == c; }

// Only the start is clamped; the caller keeps `to` inside the buffer.
void BlankRange(uint8_t* r, int32_t from, int32_t to) {  // to inclusive
    if (from < 0) from = 0;
    for (int32_t i = from; i <= to; ++i)
        if (r[i] == ' ') r[i] = 0;
}

}  // namespace

ZtposRoute ChooseZtposRoute(int32_t kind, uint32_t flags, const uint8_t* request, int32_t length,
                            const char* cardBlock) {
    static const char* const kCredit[] = {"Ha", "HA", "Hc", "HC", nullptr};
    static const char* const kPoint[] = {"HE", "He", nullptr};
    if (kind != 6 || (flags & 0x08) == 0 || request == nullptr) return ZtposRoute::kRequestEnc;
    // ByteIs checks its own position; the length test covers bytes 108 to 113 for the comparison.
    if (CodeAt8(request, length, kCredit) &&
        (ByteIs(request, length, 114, '9') || ByteIs(request, length, 116, '9')) && length >= 114 &&
        std::memcmp(request + 108, "FFFFFF", 6) == 0)
        return ZtposRoute::kRequest;
    // The tests stop at the first NUL, so a card block shorter than four characters is not read
    // past its end.
    if (CodeAt8(request, length, kPoint) &&
        (cardBlock == nullptr || cardBlock[0] == '\0' || cardBlock[1] == '\0' || cardBlock[2] == '\0' ||
         cardBlock[3] == '\0'))
        return ZtposRoute::kRequestBlankSpaces;
    return ZtposRoute::kRequestEnc;
}

void BlankPointSpaces(uint8_t* request, int32_t length) {
    if (request == nullptr || length <= 24) return;
    // A byte 24 of 16 gives m = 34: spaces go in bytes 0 to 67 and from 88 on, while 68 to 87 keep
    // theirs. A byte above 0x7F counts as negative, which BlankRange's clamp allows for.
    int32_t m = 2 * (static_cast<int8_t>(request[24]) + 1);
    int32_t last = length - 1;
    BlankRange(request, 0, m + 33 < last ? m + 33 : last);
    BlankRange(request, m + 54, last);
}

void FixZtposAnswer(int32_t kind, uint8_t* answer, int32_t result) {
    if (kind != 6 || answer == nullptr || result <= 0) return;
    for (int32_t i = 0; i < result; ++i) {
        if (answer[i] == 0) answer[i] = ' ';
        // For a result of 20 this covers bytes 1 to 15; with 5 or fewer it covers none.
        if (i >= 1 && i < result - 4) {
            if (answer[i] == 0x02) answer[i] = '2';
            else if (answer[i] == 0x03) answer[i] = '3';
        }
    }
}

}  // namespace ox

// The front of RequestEncZTPOS: which request to run, and the character
// fixes that POS expects on both sides.
#pragma once
#include <cstdint>

namespace ox {

enum class ZtposRoute {
    kRequest,             // credit with a card-holder-keyed marker: plain Request
    kRequestBlankSpaces,  // points without a card block: spaces blanked, then Request
    kRequestEnc,
};

ZtposRoute ChooseZtposRoute(int32_t kind, uint32_t flags, const uint8_t* request, int32_t length,
                            const char* cardBlock);

// With m = 2 * (request[24] + 1), every space in bytes 0 .. m + 33 and
// m + 54 .. end becomes a zero byte.
void BlankPointSpaces(uint8_t* request, int32_t length);

// Kind 6: every zero byte of the answer becomes a space; after byte 0 and
// before the last four bytes (the frame's STX and closing ETX stay), 0x02
// becomes "2" and 0x03 becomes "3".
void FixZtposAnswer(int32_t kind, uint8_t* answer, int32_t result);

}  // namespace ox

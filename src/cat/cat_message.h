// Tests on the bytes a CAT receive loop holds, before the CAT frame check.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox::cat {

enum CatMessageResult : int {
    kCatMessageComplete = 0,  // ENQ or ACK first, or a whole CAT frame
    kCatMessageLacking = 2,   // may still become a message: keep the bytes
    kCatMessageUnknown = 6,
};

// In this order: ENQ or ACK first gives 0; fewer than 3 bytes 2; STX
// first: 0 once LEN + 6 bytes are held, else 2; anything else 2 when the
// bytes up to the first NUL hold S, ':' or E, otherwise 6.
int CatMessageCheck(const uint8_t* p, size_t n);

// Bytes the check calls lacking that can never become a destination
// message: not led by STX, and longer than 22 bytes or holding an STX.
bool NeverDestination(const uint8_t* p, size_t n);

// The bytes before the next STX after the first byte (all n when none):
// what is dropped to resynchronise on the next frame.
size_t BytesBeforeNextStx(const uint8_t* p, size_t n);

// The start of a six-byte short frame (marker 0xB1 at 1, ETX at 4 once
// there): 2 to 5 bytes that its remaining bytes may complete.
bool IsPartialShortFrame(const uint8_t* p, size_t n);

// The announced size of a CAT frame (LEN + 6); the four digits are read as
// text, as far as they are held.
long CatFrameSize(const uint8_t* p, size_t n);

}  // namespace ox::cat

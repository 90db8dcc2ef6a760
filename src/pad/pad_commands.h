// The pad's own commands (screens, signature, PIN, key sharing, sounds,
// line touch, DCC choice) and its transit-card commands: each writes one
// device frame to the pad's port and does not wait for the answer, which
// the receive thread posts.  Texts must not be null.  Each traces " IN" (or
// its own entry line) and " OUT [%ld]" under its export's name; the early
// -1 returns (argument checks) are not traced.
#pragma once
#include <cstdint>

namespace ox::pad {

// Result when a text or block would not fit the frame, or fails its length
// check: nothing is sent.
constexpr int32_t kPadBadArgument = -1;

// Frame data of count texts: each text, with FS (0x1C) after the texts
// whose bit is set in fsAfter (bit i: after text i).  traceTexts: the
// entry line lists the texts, " IN [t1, t2, ...]".
int32_t SendTextFields(const char* label, uint8_t code, const char* const* texts, int count, uint32_t fsAfter,
                       bool traceTexts = false);

int32_t Initialization();
int32_t NoDataCommand(const char* label, uint8_t code);
// block (length bytes) first, then FS and the texts laid out as above.
int32_t BlockThenFields(const char* label, uint8_t code, const uint8_t* block, uint32_t length,
                        const char* const* texts, int count, uint32_t fsAfter);
int32_t PlaySound(int32_t number);
// Texts of fixed lengths side by side: the first whose length differs
// gives -1.  armWatchdog: the T-money end commands arm the idle watchdog
// after the write, whatever its result.
int32_t FixedTexts(const char* label, uint8_t code, const char* const* texts, const int* lengths, int count,
                   bool armWatchdog);
// CashBee (card code 0xE1) and RailPlus (0xE4): kind "70" or "71" sends the
// block under that code, any other the whole kind text and the block under
// the card code.
int32_t TransitCard(const char* label, uint8_t cardCode, const char* kind, const uint8_t* block, uint32_t length);

}  // namespace ox::pad

// How the caller's thread waits during a terminal exchange: every window
// message dispatched, or user input discarded so that the cashier cannot
// start another action meanwhile.  The telegram's content decides.
#pragma once
#include <atomic>
#include <cstdint>

namespace ox {

// Which export waits: the CAT terminal's or the customer host's.
enum class TerminalPeer { kCat, kCustomerHost };

// True when every message is dispatched during the wait.  The CAT: length
// 456 or more with byte 81 "K"; byte 81 "M" with bytes 82-97 counting 1 or
// more; else length 354 or more with byte 35 "K".  The customer host:
// length 600 with byte 583 "K", or 700 with byte 683 "K".  Bytes past the
// length are never read.
bool DispatchesEveryMessage(TerminalPeer peer, const uint8_t* request, int32_t length);

// Non-client mouse 0x00A0-0x00AD, raw input 0x00FF, keyboard 0x0100-0x0109
// and mouse 0x0200-0x020E.
bool IsDiscardedInput(uint32_t message);

// Keeps the thread's messages flowing (Windows) until done reads 1.
void PumpUntilDone(const std::atomic<int32_t>& done, bool discardInput);

}  // namespace ox

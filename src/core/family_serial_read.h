// The synchronous reply reader of a device family: waits on the family's
// port (held by the caller) for one complete device frame.
#pragma once
#include <cstdint>

#include "core/device_family.h"

namespace ox {

// The frame's data (after the port-name prefix when the family's flag is
// on) goes to out (kReplySlotSize bytes, cut to leave room for a NUL) and
// its response code to *code; returns the length.  Bytes that do not make
// a valid frame (a damaged frame, bytes before an STX) return their count,
// outputs untouched.  Bytes read after the first frame stay in the
// family's syncHeld for the next wait of the same call.  -1460 when the
// limit passed, a negative read error at once.  Traced " IN"/" OUT" under
// label.
int32_t FamilySerialRead(DeviceFamilyState& f, const char* label, uint32_t timeoutMs, uint8_t* code,
                         uint8_t* out);

// Milliseconds of a steady clock, for reply time limits.
uint32_t TickMs();

}  // namespace ox

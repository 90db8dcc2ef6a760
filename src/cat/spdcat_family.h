// The SPDCAT terminal family: its state, frame store and receive thread.
// Messages: 1425 a frame, 1426 the terminal's ACK run, 1424 its NAK run
// (-15) and trouble reports.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/device_family.h"

namespace ox::spdcat {

// Never destroyed: a receive thread may outlive the program's exit path.
extern DeviceFamilyState& gSpdcat;

// A posted frame's buffer stays valid while this many more frames arrive.
constexpr size_t kFrameSlots = 16;

// The terminal's acknowledgement runs, written as one call each and
// traced under label (" I_N", " OUT [%ld]").
int32_t SendRun(const char* label, uint8_t b);

// One step over the bytes held: the front run or frame posted (a frame
// answered with the ACK run) or trouble reported, and its bytes dropped.
// False when nothing is held or the bytes wait for more.  quietLong: the
// line has been quiet long enough that an unfinished frame is dropped
// (reported -2) instead of waited for.  The thread takes steps after each
// read; a fuzz target calls it directly.
bool SpdcatStep(ReceiveBuffer& buf, bool quietLong = false);

// The receive thread's body.
void SpdcatAsyncSerialRead(uint32_t arg);

}  // namespace ox::spdcat

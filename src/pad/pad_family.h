// The signature/PIN pad family: its state, reply table, short-frame ring,
// idle watchdog, receive thread and blocking read.  Replies are posted at
// 0x464 (1124) plus their kind; the card data of the pad's reader at 1029.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/device_family.h"
#include "core/device_frame_loop.h"
#include "core/frame.h"

namespace ox::pad {

// Never destroyed: a receive thread may outlive the program's exit path.
extern DeviceFamilyState& gPad;

// Where a reply code goes (message, slot, whether the posted data begin
// with the code, whether it may carry a PIN block, a key or card data);
// an unknown code goes to the base message, slot 0.
ReplyRoute PadRouteOf(uint8_t code);

// Armed by the T-money end commands: after more than 50 passes of the
// receive thread without bytes, one base message (0, 0) and disarmed.
void ArmIdleWatchdog();
void DisarmIdleWatchdog();

// The receive thread's body.
void PadAsyncSerialRead(uint32_t arg);
// Its pass rules (for a pass driven without a port).
const DeviceFrameRules& PadFrameRules();

// The blocking read of the synchronous calls (the caller holds the port):
// data length with the code in *code and the data in out (4096 bytes), the
// count of bytes that did not make one valid frame, -1460 or a read error.
int32_t PadSerialRead(uint32_t timeoutMs, uint8_t* code, uint8_t* out);

// Finishes and writes a pad command: 0, -6, a write error, or -1 when the
// data did not fit the frame (nothing written).
int32_t PadSendFrame(DeviceFrame& frame);

}  // namespace ox::pad

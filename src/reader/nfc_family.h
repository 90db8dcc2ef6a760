// The NFC reader family: the card reader's twin on a port of its own, with
// its own state, log target and messages (base 0x5F4), except that card
// data and second-generation replies are posted as 0x405 and 0x406, the
// card reader's numbers.
#pragma once
#include <cstdint>

#include "core/device_family.h"
#include "core/device_frame_loop.h"

namespace ox::reader {

// Never destroyed: a receive thread may outlive the program's exit path.
extern DeviceFamilyState& gNfc;

// Slot of a response code (0: delivered as data on the base message).
int NfcSlotOf(uint8_t code);
// Where a code's replies go: message, slot, and whether they are secret.
ReplyRoute NfcRouteOf(uint8_t code);

// The receive thread's body.
void NFCReaderAsyncSerialRead(uint32_t arg);
// Its pass rules (for a pass driven without a port).
const DeviceFrameRules& NfcFrameRules();

}  // namespace ox::reader

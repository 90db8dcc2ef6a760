// The card reader family: its state, receive thread and synchronous reply
// reader.  Replies are posted at 0x400 plus the slot of their code.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/device_family.h"
#include "core/device_frame_loop.h"

namespace ox::reader {

// Never destroyed: a receive thread may outlive the program's exit path.
extern DeviceFamilyState& gReader;

// The code 1 to 7 of the last two-byte 0xD2 reply, cleared by a 0xD5 card
// reply; 0 when none.  Used by the "FB" card read.
extern std::atomic<int32_t> LastIcReplyCode;

// Message offset above the base (and slot) of a response code.
int ReaderSlotOf(uint8_t code);
// Slots whose replies may carry card data, card numbers or keys.
bool ReaderSecretSlot(int slot);

// The receive thread's body, and its pass rules (for a pass driven
// without a port).
void ReaderAsyncSerialRead(uint32_t arg);
const DeviceFrameRules& ReaderFrameRules();

struct ReaderDevice;

// The synchronous reply reader (see FamilySerialRead), of the card reader
// or of d, traced under the family's "ReaderSerialRead".
int32_t ReaderSerialRead(uint32_t timeoutMs, uint8_t* code, uint8_t* out);
int32_t ReaderSerialRead(const ReaderDevice& d, uint32_t timeoutMs, uint8_t* code, uint8_t* out);

constexpr size_t kCashIcLayoutSize = 210;
// The cash IC reply's fields in the order the POS program reads them: 210
// bytes from src, which must have 211 readable bytes.
void CashIcRearrange(const uint8_t* src, uint8_t* dst);
// The cash IC reply as delivered: the port-name prefix (prefixLen bytes,
// none when the flag is off), then the bare reply data rearranged.  The
// offsets count from the data's first byte whether the prefix is on or not.
// Returns prefixLen + 210.
size_t CashIcLayout(const uint8_t* bare, const char* prefix, size_t prefixLen, uint8_t* dst);
// The length of the reader's port-name prefix that reply (n bytes) begins
// with: 0 when the flag is off.
size_t ReplyPrefix(const uint8_t* reply, size_t n, char prefix[16]);

}  // namespace ox::reader

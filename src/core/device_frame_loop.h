// The receive loop of the families that speak device frames (card reader,
// NFC reader, pad): read, assemble frames across reads, deliver each reply
// into its slot and post it, report trouble on the base message.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/device_family.h"

namespace ox {

struct DeviceFrameRules {
    const char* threadLabel;  // " RUN" / " EXIT"
    // The slot (message offset above the base) of a response code; 0 for
    // an unexpected code, delivered as data on the base message.
    int (*slotOf)(uint8_t code);
    // Test the LRC and the ETX of a frame that arrived with more bytes
    // behind it.
    bool checkLeadingLrc;
    // Replies of this slot carry card data or keys: not logged in the clear.
    bool (*secretSlot)(int slot);
    // Family work after the slot is filled: may rebuild the slot.  data is
    // the frame's data alone (n bytes); *length the slot's length.
    void (*afterFill)(DeviceFamilyState& f, uint8_t code, const uint8_t* data, size_t n,
                      uint8_t* slot, size_t* length);
    // The message of a slot's replies; null: the base plus the slot.
    uint32_t (*messageOf)(const DeviceFamilyState& f, int slot);
};

// More than this many consecutive failed reads produce one base message.
constexpr int kFailedReadLimit = 30;

// A complete device frame whose length field leaves room for the code and
// the ETX (LEN of 2 or more).
bool HasCodeAndEtx(const uint8_t* frame);

// The whole body of a receive thread: runs while the family's running
// flag is 1, then wipes the slots and closes the port.
void RunDeviceFrameLoop(DeviceFamilyState& f, const DeviceFrameRules& rules);

// Fills the reply's slot (port-name prefix, data), applies the family's
// work and posts it.
void DeliverDeviceReply(DeviceFamilyState& f, const DeviceFrameRules& rules, uint8_t code,
                        const uint8_t* data, size_t n);

}  // namespace ox

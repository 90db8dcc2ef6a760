// The receive loop of the families that speak device frames (card reader,
// NFC reader, pad): read, assemble frames across reads, deliver each reply
// into its slot and post it, report trouble on the base message.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/device_family.h"

namespace ox {

// Where a reply goes when its message is not simply the base plus its slot.
struct ReplyRoute {
    uint32_t message;
    int slot;
    bool withCode;  // the posted data begin with the reply code
    bool secret;    // may carry card data, a PIN block or keys: not logged in the clear
};

struct DeviceFrameRules {
    const char* threadLabel;  // " RUN" / " EXIT"
    // The slot (message offset above the base) of a response code; 0 for
    // an unexpected code, delivered as data on the base message.
    int (*slotOf)(uint8_t code);
    // Test the LRC and ETX of a frame that arrived with more bytes behind
    // it: a damaged one is reported on the base message (0, 0) and dropped.
    bool checkLeadingLrc;
    // Replies of this slot carry card data or keys: not logged in the clear.
    bool (*secretSlot)(int slot);
    // Family work after the slot is filled: may rebuild the slot.  data is
    // the frame's data alone (n bytes); *length the slot's length.
    void (*afterFill)(DeviceFamilyState& f, uint8_t code, const uint8_t* data, size_t n,
                      uint8_t* slot, size_t* length);

    // What the pad adds; the defaults are the card reader's pass.
    // The route of a code, in place of slotOf and secretSlot.
    ReplyRoute (*routeOf)(uint8_t code) = nullptr;
    // The thread's first line shows the port handle: " RUN [%p]".
    bool runShowsHandle = false;
    // The thread's last line.
    const char* endText = " EXIT";
    // At the thread's start, after the slots are cleared.
    void (*onStart)(DeviceFamilyState& f) = nullptr;
    // Six-byte short frames (marker 0xB1) are taken from the front before
    // any frame check, each handed here; fewer than 6 bytes are kept for
    // the next read.  Null: no short frames on this line.
    void (*onShortFrame)(DeviceFamilyState& f, const uint8_t* frame) = nullptr;
    // CAT frames (four ASCII length digits) are recognised and dropped,
    // each reported on the base message (0, 0).
    bool dropCatFrames = false;
    // After each pass that found no bytes held.
    void (*onIdlePass)(DeviceFamilyState& f) = nullptr;
};

// More than this many consecutive failed reads produce one base message.
constexpr int kFailedReadLimit = 30;
// Bytes of an incomplete frame held this long without another byte are
// dropped and reported (-2): a device sends one frame without pauses.
constexpr int kStaleFrameMs = 1000;

// A complete device frame whose length field leaves room for the code and
// the ETX (LEN of 2 or more).
bool HasCodeAndEtx(const uint8_t* frame);

// The whole body of a receive thread: runs while the family's running
// flag is 1, then wipes the slots and closes the port.
void RunDeviceFrameLoop(DeviceFamilyState& f, const DeviceFrameRules& rules);

// Fills the reply's slot (port-name prefix, data), applies the family's
// work and posts it.
// The route of a code under the family's rules.
ReplyRoute RouteOf(const DeviceFamilyState& f, const DeviceFrameRules& rules, uint8_t code);

void DeliverDeviceReply(DeviceFamilyState& f, const DeviceFrameRules& rules, uint8_t code,
                        const uint8_t* data, size_t n);

}  // namespace ox

#include "pad/pad_family.h"

#include "core/family_serial_read.h"
#include "core/short_frame_ring.h"
#include "core/serial.h"
#include "olvexcomm.h"

namespace ox::pad {

DeviceFamilyState& gPad = *new DeviceFamilyState(gPadLog, OLVEX_MSG_PAD);

namespace {
constexpr int kIdlePassLimit = 50;
constexpr uint32_t kBase = OLVEX_MSG_PAD;

// The one table of the pad's replies: code, then message, slot, code in
// the data, secret.  Slots 1, 3 and 5 are shared by two message kinds
// each; 1029 is the card reader's card-data number.
struct PadReply {
    uint8_t code;
    ReplyRoute route;
};
constexpr PadReply kReplies[] = {
    {0x06, {kBase + 1, 1, false, false}},   {0xB2, {kBase + 3, 3, false, true}},
    {0xBC, {kBase + 4, 4, false, true}},    {0xB3, {kBase + 5, 5, false, true}},
    {0xB4, {kBase + 6, 6, false, true}},    {0xE2, {kBase + 6, 6, false, true}},
    {0xB5, {kBase + 7, 7, false, true}},    {0xD3, {kBase + 15, 15, false, true}},
    {0xE4, {kBase + 16, 16, true, true}},   {0x54, {kBase + 17, 17, false, false}},
    {0xE3, {kBase + 18, 18, true, true}},   {0x70, {kBase + 19, 19, true, true}},
    {0x71, {kBase + 19, 19, true, true}},   {0xE1, {kBase + 20, 20, true, true}},
    {0xD0, {kBase + 21, 1, false, false}},  {0xD4, {kBase + 22, 3, false, false}},
    {0xD1, {kBase + 23, 23, false, false}}, {0xD6, {kBase + 24, 24, false, false}},
    {0x10, {kBase + 26, 26, false, false}}, {0x7A, {kBase + 27, 27, true, true}},
    {0x7B, {kBase + 28, 28, true, true}},   {0x76, {kBase + 29, 29, true, true}},
    {0x77, {kBase + 30, 30, true, true}},   {0xD2, {OLVEX_MSG_PAD_CARD_DATA, 5, false, true}},
    {0xD5, {OLVEX_MSG_PAD_CARD_DATA, 5, false, true}},
    {0xF0, {OLVEX_MSG_PAD_CARD_DATA, 5, false, true}},
};
// Unknown codes: delivered as data on the base message; may be anything.
constexpr ReplyRoute kUnknownRoute{kBase, 0, false, true};

std::atomic<int32_t> gWatchdogArmed{0};
std::atomic<int32_t> gIdlePasses{0};
ShortFrameRing<2>& gRing = *new ShortFrameRing<2>;  // outlives a late receive thread

// The watchdog is cleared by the open, before the thread runs: a command
// right after the open may arm it before this thread gets going.
void Start(DeviceFamilyState&) { gRing.Clear(); }

// The two data bytes of a pen frame, in the ring; lParam points at them.
void ShortFrame(DeviceFamilyState& f, const uint8_t* frame) {
    const uint8_t* entry = gRing.Store(frame + 2);
    PostToWindow(f, OLVEX_MSG_PAD_PEN, 2, reinterpret_cast<intptr_t>(entry));
}

// Only passes without bytes count; replies in between do not restart it.
void IdlePass(DeviceFamilyState& f) {
    if (gWatchdogArmed.load() == 0) return;
    if (gIdlePasses.fetch_add(1) + 1 > kIdlePassLimit) {
        PostTrouble(f, 0);
        DisarmIdleWatchdog();
    }
}

DeviceFrameRules Rules() {
    DeviceFrameRules r{"PadAsyncSerialRead", nullptr, true, nullptr, nullptr};
    r.routeOf = PadRouteOf;
    r.runShowsHandle = true;
    r.endText = " FIN";
    r.onStart = Start;
    r.onShortFrame = ShortFrame;
    r.dropCatFrames = true;
    r.onIdlePass = IdlePass;
    return r;
}
}  // namespace

const DeviceFrameRules& PadFrameRules() {
    static const DeviceFrameRules kRules = Rules();
    return kRules;
}

void PadAsyncSerialRead(uint32_t) { RunDeviceFrameLoop(gPad, PadFrameRules()); }

ReplyRoute PadRouteOf(uint8_t code) {
    for (const PadReply& r : kReplies)
        if (r.code == code) return r.route;
    return kUnknownRoute;
}

void ArmIdleWatchdog() {
    gIdlePasses.store(0);
    gWatchdogArmed.store(1);
}

void DisarmIdleWatchdog() {
    gWatchdogArmed.store(0);
    gIdlePasses.store(0);
}

int32_t PadSendFrame(DeviceFrame& frame) {
    if (frame.overflowed()) return -1;
    return SendFrame(gPad.handle, frame);
}

int32_t PadSerialRead(uint32_t timeoutMs, uint8_t* code, uint8_t* out) {
    return FamilySerialRead(gPad, "PadSerialRead", timeoutMs, code, out);
}

}  // namespace ox::pad

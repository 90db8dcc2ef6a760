#include "core/device_frame_loop.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "core/frame.h"
#include "core/receive_buffer.h"
#include "core/wipe.h"

namespace ox {

namespace {
void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
}  // namespace

bool HasCodeAndEtx(const uint8_t* frame) { return FrameSize(frame) >= 6; }

void DeliverDeviceReply(DeviceFamilyState& f, const DeviceFrameRules& rules, uint8_t code,
                        const uint8_t* data, size_t n) {
    uint8_t work[kReplySlotSize] = {};
    if (n > sizeof work) n = sizeof work;
    std::memcpy(work, data, n);
    int slot = rules.slotOf(code);
    if (slot < 0 || slot >= kReplySlotCount) slot = 0;
    uint8_t* s = f.slots[slot];
    Wipe3(s, kReplySlotSize);  // no byte of an earlier reply stays behind the new one
    char prefix[16];
    size_t prefixLen = slot != 0 ? PortNamePrefix(f, prefix) : 0;
    size_t length = PutReply(s, prefix, prefixLen, work, n);
    if (rules.afterFill != nullptr) rules.afterFill(f, code, work, n, s, &length);
    const bool secret = rules.secretSlot == nullptr || rules.secretSlot(slot);
    if (rules.messageOf != nullptr)
        PostSlotAs(f, slot, rules.messageOf(f, slot), length, secret);
    else
        PostSlot(f, slot, length, secret);
    Wipe3(work, sizeof work);
}

void RunDeviceFrameLoop(DeviceFamilyState& f, const DeviceFrameRules& rules) {
    ReceiveThreadBegin(f, rules.threadLabel);
    ReceiveBuffer buf;
    int failed = 0;
    while (ReceiveThreadRunning(f)) {
        int32_t r = buf.Fill(f.handle.load());
        failed = r < 0 ? failed + 1 : 0;
        if (failed > kFailedReadLimit) {
            PostTrouble(f, 0);
            failed = 0;
            buf.Reset();
            Pause();
            continue;
        }
        if (buf.count() == 0) {
            Pause();
            continue;
        }
        int check = FrameCheck(buf.data(), buf.count());
        if (check == kFrameIncomplete) {
            // A frame longer than the buffer can never complete.
            if (buf.full()) {
                PostTrouble(f, -kFrameIncomplete);
                buf.Discard();
                Pause();
            }
            continue;
        }
        // A length below 2 leaves no room for the code and the ETX.
        if ((check == kFrameValid || check == kFrameTrailing) && !HasCodeAndEtx(buf.data())) check = kFrameNoEtx;
        if (check == kFrameNoStx) {
            // Line noise before a frame: reported, and the frame behind it
            // still delivered.
            PostTrouble(f, -check);
            buf.Consume(NextStx(buf.data(), buf.count()));
            continue;
        }
        if (check != kFrameValid && check != kFrameTrailing) {
            PostTrouble(f, -check);
            buf.Discard();
            Pause();
            continue;
        }
        const uint8_t* p = buf.data();
        const size_t len = FrameSize(p);
        if (check == kFrameTrailing && rules.checkLeadingLrc) {
            // FrameCheck judged only the length; a leading frame with a
            // wrong LRC or without its ETX is damaged like any other.
            uint8_t got = p[len - 1];
            uint8_t want = FrameLrc(p + 1, len - 2);
            if (got != want || p[len - 2] != kEtx) {
                LogLine(f.log, "DATA OVER LRC CHECK ERROR", " OUT [%02x, %02x] ", got, want);
                PostToWindow(f, f.baseMessage, 0, 0);
                buf.Consume(len);
                continue;
            }
        }
        DeliverDeviceReply(f, rules, p[3], p + 4, len - 6);
        if (check == kFrameTrailing) {
            buf.Consume(len);
            continue;
        }
        buf.Reset();
        Pause();
    }
    ReceiveThreadEnd(f, rules.threadLabel);
}

}  // namespace ox

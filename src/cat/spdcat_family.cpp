#include "cat/spdcat_family.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "cat/spdcat_frame.h"
#include "core/frame.h"
#include "core/receive_buffer.h"
#include "core/shared_bytes.h"
#include "core/wipe.h"
#include "olvexcomm.h"

namespace ox::spdcat {

DeviceFamilyState& gSpdcat = *new DeviceFamilyState(gSpdcatLog, OLVEX_MSG_SPDCAT);

namespace {
constexpr const char* kThreadLabel = "SPDCATAsyncSerialRead";
// About a second: five reads that each waited the port's 200 ms.
constexpr int kUnfinishedIdleReads = 5;

// The frames posted, each a whole frame of up to 4096 bytes and a NUL, in
// turn: frames that arrive together are posted before the POS program
// has taken the first, and each message keeps its own frame.
uint8_t gFrameStore[kFrameSlots][ReceiveBuffer::kSize + 1];
size_t gNextSlot = 0;

void ClearStore() {
    Wipe3Shared(gFrameStore, sizeof gFrameStore);
    gNextSlot = 0;
}

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

void PostFrame(const uint8_t* frame, size_t length) {
    uint8_t* slot = gFrameStore[gNextSlot];
    gNextSlot = (gNextSlot + 1) % kFrameSlots;
    Wipe3Shared(slot, sizeof gFrameStore[0]);
    SharedStore(slot, frame, length);
    SetSharedByte(slot, length, 0);
    uint8_t shown[ReceiveBuffer::kSize];
    LogView(frame, length, 0, length, shown);
    PostBuffer(gSpdcat, OLVEX_MSG_SPDCAT_FRAME, slot, length, shown);
    Wipe3(shown, length);
}

void Perform(const Step& s, const uint8_t* bytes) {
    switch (s.event) {
        case Event::AckRun:
            PostToWindow(gSpdcat, OLVEX_MSG_SPDCAT_ACK, 0, 0);
            break;
        case Event::Frame:
            PostFrame(bytes, s.consume);
            SendRun("SPDCATAsyncACKSend", kAck);
            break;
        default:  // the NAK run and trouble
            PostCode(gSpdcat, s.code);
            break;
    }
}
}  // namespace

int32_t SendRun(const char* label, uint8_t b) {
    LogLine(gSpdcat.log, label, " I_N");
    const uint8_t run[kRunLength] = {b, b, b, b};
    int32_t r = SendBytes(gSpdcat.handle, run, sizeof run);
    LogLine(gSpdcat.log, label, " OUT [%ld]", static_cast<long>(r));
    return r;
}

bool SpdcatStep(ReceiveBuffer& buf, bool quietLong) {
    if (buf.count() == 0) return false;
    Step s = NextStep(buf.data(), buf.count(), buf.full());
    // A frame the terminal left unfinished (noise that began like one, a
    // terminal reset mid-frame) would swallow the frames after it: dropped
    // once the line has been quiet for a while.
    if (s.event == Event::Wait && quietLong) s = Step{Event::Trouble, -kFrameIncomplete, buf.count(), true};
    if (s.event == Event::Wait) return false;
    Perform(s, buf.data());
    if (s.dropWaiting)
        buf.Discard();
    else
        buf.Consume(s.consume);
    return true;
}

void SpdcatAsyncSerialRead(uint32_t) {
    ReceiveThreadBegin(gSpdcat, kThreadLabel);
    ClearStore();
    ReceiveBuffer buf;
    int idleReads = 0;  // reads without a byte while a frame is unfinished
    while (ReceiveThreadRunning(gSpdcat)) {
        const int32_t r = buf.Fill(gSpdcat.handle.load());  // failed reads are tried again
        if (r > 0 || buf.count() == 0) idleReads = 0;
        else if (r == 0) ++idleReads;
        // Every whole run and frame held is taken before the next read.
        while (SpdcatStep(buf, idleReads >= kUnfinishedIdleReads)) {
        }
        // A port that fails at once (unplugged) is not read in a spin.
        if (buf.count() == 0 || r < 0) Pause();
    }
    ClearStore();
    ReceiveThreadEnd(gSpdcat, kThreadLabel, " FIN");
}

}  // namespace ox::spdcat

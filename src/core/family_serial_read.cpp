#include "core/family_serial_read.h"

#include <chrono>
#include <thread>

#include "core/device_frame_loop.h"
#include "core/frame.h"
#include "core/receive_buffer.h"

namespace ox {

uint32_t TickMs() {
    auto t = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(t).count());
}

namespace {
// Something to hand out: a frame (good or damaged), bytes before an STX,
// or a full buffer that can never complete.
bool Ready(const ReceiveBuffer& buf) {
    if (buf.count() == 0) return false;
    return FrameCheck(buf.data(), buf.count()) != kFrameIncomplete || buf.full();
}
}  // namespace

int32_t FamilySerialRead(DeviceFamilyState& f, const char* label, uint32_t timeoutMs, uint8_t* code,
                         uint8_t* out) {
    LogIn(f.log, label);
    ReceiveBuffer& buf = f.syncHeld;  // a reply that came with the last one is taken first
    const uint32_t start = TickMs();
    while (!Ready(buf)) {
        if (TickMs() - start >= timeoutMs) return OLVEX_E_TIMEOUT;
        int32_t r = buf.Fill(f.handle.load());
        if (r < 0) return r;
        if (buf.count() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const uint8_t* p = buf.data();
    const size_t n = buf.count();
    const int check = FrameCheck(p, n);
    // The bytes this reply uses up; the rest waits for the next wait.
    size_t used = n;
    bool frame = false;
    if (check == kFrameNoStx) {
        used = NextStx(p, n);
    } else if (check != kFrameIncomplete) {
        used = FrameSize(p);
        frame = FrameCheck(p, used) == kFrameValid && HasCodeAndEtx(p);
    }
    int32_t result = static_cast<int32_t>(used);
    if (frame) {
        *code = p[3];
        char prefix[16];
        size_t prefixLen = PortNamePrefix(f, prefix);
        result = static_cast<int32_t>(PutReply(out, prefix, prefixLen, p + 4, used - 6));
    }
    buf.Consume(used);
    LogLine(f.log, label, " OUT");
    return result;
}

}  // namespace ox

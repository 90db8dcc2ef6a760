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

int32_t FamilySerialRead(DeviceFamilyState& f, const char* label, uint32_t timeoutMs, uint8_t* code,
                         uint8_t* out) {
    LogIn(f.log, label);
    ReceiveBuffer buf;
    const uint32_t start = TickMs();
    bool frame = false;
    for (;;) {
        if (TickMs() - start >= timeoutMs) return OLVEX_E_TIMEOUT;
        int32_t r = buf.Fill(f.handle.load());
        if (r < 0) return r;
        if (buf.count() == 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        int check = FrameCheck(buf.data(), buf.count());
        if (check == kFrameIncomplete && !buf.full()) continue;
        frame = check == kFrameValid && HasCodeAndEtx(buf.data());
        break;
    }
    int32_t result = static_cast<int32_t>(buf.count());
    if (frame) {
        const uint8_t* p = buf.data();
        *code = p[3];
        char prefix[16];
        size_t prefixLen = PortNamePrefix(f, prefix);
        result = static_cast<int32_t>(PutReply(out, prefix, prefixLen, p + 4, buf.count() - 6));
    }
    LogLine(f.log, label, " OUT");
    return result;
}

}  // namespace ox

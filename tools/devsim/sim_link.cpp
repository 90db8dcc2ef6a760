/*
 * Carries a mode's answers to the line through the chosen faults, and builds and cuts device
 * frames. Answer applies silence, delay, altered bytes and joining, then hands the result to Send,
 * which splits it; Raw bypasses both. CutDeviceFrame works the other way, taking one frame at a
 * time off the front of the held bytes.
 */
#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <thread>

#include "core/frame.h"
#include "sim_mode.h"

namespace olvexsim {

void Link::Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

void Link::Trace(const char* fmt, ...) {
    if (!verbose_) return;
    std::va_list ap;
    va_start(ap, fmt);
    std::fputs("olvexsim: ", stderr);
    std::vfprintf(stderr, fmt, ap);
    std::fputc('\n', stderr);
    va_end(ap);
}

void Link::Raw(const Bytes& bytes) { port_.Write(bytes.data(), bytes.size()); }

void Link::Send(const Bytes& bytes) {
    if (faults_.split == 0) {
        port_.Write(bytes.data(), bytes.size());
        return;
    }
    // With split 4, a 10-byte buffer goes out as 4, 4 and 2 bytes; the last piece is cut to what
    // remains.
    for (size_t at = 0; at < bytes.size(); at += faults_.split) {
        size_t n = std::min(faults_.split, bytes.size() - at);
        port_.Write(bytes.data() + at, n);
        // Longer than the library's inter-byte time-out: separate reads.
        Sleep(80);
    }
}

void Link::Answer(const std::vector<Bytes>& frames) {
    if (faults_.silent) return;
    if (faults_.delayMs > 0) Sleep(faults_.delayMs);
    Bytes all;
    // Works on a copy: SpdcatMode sends its kept frame again, and a second XOR on the same bytes
    // would undo the alteration.
    for (Bytes f : frames) {
        if (faults_.badLrc && !f.empty()) f.back() ^= 0x5A;
        if (faults_.together) {
            all.insert(all.end(), f.begin(), f.end());
        } else {
            Send(f);
        }
    }
    if (faults_.together) Send(all);
}

std::string Numbered(char tag, unsigned long seq) {
    char text[24];
    std::snprintf(text, sizeof text, "%c%08lu", tag, seq % 100000000UL);
    return text;
}

Bytes DeviceFrameBytes(uint8_t code, const std::string& data) {
    ox::DeviceFrame f(code);
    f.Bytes(data.data(), data.size());
    size_t n = f.Finish();
    return Bytes(f.data(), f.data() + n);
}

size_t CutDeviceFrame(const uint8_t* held, size_t n, bool* isFrame, uint8_t* code, std::string* data) {
    *isFrame = false;
    if (n == 0) return 0;
    int check = ox::FrameCheck(held, n);
    if (check == ox::kFrameIncomplete) return 0;
    if (check != ox::kFrameValid && check != ox::kFrameTrailing) return 1;
    // The big-endian length counts code, data and ETX; the 4 adds STX, the length bytes and LRC. A
    // length of 5 gives 9 bytes in all, 3 of them data.
    size_t len = (size_t{held[1]} << 8 | held[2]) + 4;
    if (len < 6) return 1;
    *isFrame = true;
    *code = held[3];
    data->assign(reinterpret_cast<const char*>(held) + 4, len - 6);
    return len;
}

}  // namespace olvexsim

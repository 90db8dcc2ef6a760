/*
 * Decides what the bytes at the front of the receive buffer are and how many of them to remove.
 * NextStep looks for an acknowledgement run, then lets SpdcatFrameCheck judge the bytes as a
 * frame, and returns a Step for the caller to carry out; nothing here changes the buffer. LogView
 * separately prepares a masked copy for the log.
 */
#include "cat/spdcat_frame.h"

#include "core/frame.h"

namespace ox::spdcat {

namespace {
constexpr size_t kReceiveSize = 4096;  // the receive thread's buffer

bool IsRun(const uint8_t* p, size_t count, uint8_t b) {
    if (count < kRunLength) return false;
    for (size_t i = 0; i < kRunLength; ++i)
        if (p[i] != b) return false;
    return true;
}
}  // namespace

int SpdcatFrameCheck(const uint8_t* bytes, size_t count) {
    if (count < kMinFrame) return kFrameIncomplete;
    if (bytes[0] != kStx) return kFrameNoStx;
    // For LEN = 5 the frame is 9 bytes: body at 3 to 5, ETX at 6, trailer at 7 and 8.
    const size_t length = FrameSize(bytes);
    if (count < length) return kFrameIncomplete;
    // A frame followed by more bytes is tested as a lone one.
    if (bytes[length - 3] != kEtx) return kFrameNoEtx;
    return count > length ? kFrameTrailing : kFrameValid;
}

Step NextStep(const uint8_t* bytes, size_t count, bool full) {
    // Three ACK bytes are no run yet; being fewer than 9 bytes they count as incomplete and wait
    // for the fourth.
    if (IsRun(bytes, count, kAck)) return {Event::AckRun, 0, kRunLength, false};
    if (IsRun(bytes, count, kNak)) return {Event::NakRun, -15, kRunLength, false};
    switch (SpdcatFrameCheck(bytes, count)) {
        case kFrameValid:
        case kFrameTrailing:
            return {Event::Frame, 0, FrameSize(bytes), false};
        case kFrameNoStx:
            return {Event::Trouble, -kFrameNoStx, NextStx(bytes, count), false};
        case kFrameNoEtx:
            return {Event::Trouble, -kFrameNoEtx, count, false};
        default:
            // Announced longer than the buffer: it can never complete,
            // which its length field tells at once.
            if (count >= 3 && bytes[0] == kStx && FrameSize(bytes) > kReceiveSize)
                return {Event::Trouble, -kFrameIncomplete, NextStx(bytes, count), false};
            if (full) return {Event::Trouble, -kFrameIncomplete, count, true};
            return {Event::Wait, 0, 0, false};
    }
}

void LogView(const uint8_t* bytes, size_t count, size_t from, size_t n, uint8_t* out) {
    const bool frame = count >= 3 && bytes[0] == kStx;
    const size_t length = frame ? FrameSize(bytes) : 0;
    // At least 6 bytes keeps the visible head and tail from overlapping. An unfinished frame shows
    // only its first three bytes.
    const bool whole = frame && length >= 6 && length <= count;
    for (size_t i = from; i < from + n && i < count; ++i) {
        bool keep;
        if (frame)
            keep = i < 3 || (whole && i >= length - 3 && i < length);
        else
            keep = bytes[i] == kAck || bytes[i] == kNak;
        out[i - from] = keep ? bytes[i] : '*';
    }
}

}  // namespace ox::spdcat

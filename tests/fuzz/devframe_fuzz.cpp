// libFuzzer target: the frame checks of the device, CAT and SPDCAT lines,
// the SPDCAT step and log view, and the CAT receive loop's message tests,
// each on an exact-size heap copy of the input (AddressSanitizer reports
// any byte read past it).  The checks' results are compared with their
// documented rules, a sound device frame is rebuilt by the frame builder
// byte for byte, and the SPDCAT log view must hide every body byte.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "cat/cat_message.h"
#include "cat/spdcat_frame.h"
#include "core/frame.h"

using namespace ox;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void FuzzDeviceFrame(const uint8_t* b, size_t n) {
    const int r = FrameCheck(b, n);
    if (n < 3) return Check(r == kFrameIncomplete);
    if (b[0] != kStx) return Check(r == kFrameNoStx && NextStx(b, n) >= 1 && NextStx(b, n) <= n);
    const size_t size = FrameSize(b);
    if (n < size) return Check(r == kFrameIncomplete);
    if (n > size) {
        Check(r == kFrameTrailing);
        // The leading frame alone is checked as a frame of its own.
        const int lead = FrameCheck(b, size);
        Check(lead == kFrameValid || lead == kFrameNoEtx || lead == kFrameBadLrc || size < 3);
        return;
    }
    if (b[n - 2] != kEtx) return Check(r == kFrameNoEtx);
    const bool lrc = b[n - 1] == FrameLrc(b + 1, n - 2);
    Check(r == (lrc ? kFrameValid : kFrameBadLrc));
    if (r == kFrameValid && n >= 6) {
        // The builder makes the same bytes from the code and the data.
        DeviceFrame f(b[3]);
        f.Bytes(b + 4, n - 6);
        Check(f.Finish() == n && std::memcmp(f.data(), b, n) == 0);
    }
}

// The four length characters as the CAT reads them: decimal text,
// leading blanks and a sign accepted, stopping at the first non-digit.
long CatLengthOf(const uint8_t* p) {
    size_t i = 0;
    while (i < 4 && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < 4 && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    long v = 0;
    while (i < 4 && p[i] >= '0' && p[i] <= '9') v = v * 10 + (p[i++] - '0');
    return negative ? -v : v;
}

void FuzzCatFrame(const uint8_t* b, size_t n) {
    const int r = CatFrameCheck(b, n);
    Check(r >= kFrameValid && r <= kFrameBadLrc);
    if (n < 3) return Check(r == kFrameIncomplete);
    if (b[0] != kStx) return Check(r == kFrameNoStx);
    if (n < 5) return Check(r == kFrameIncomplete);
    const long size = CatLengthOf(b + 1) + 6;
    Check(cat::CatFrameSize(b, n) == size);
    if (size < static_cast<long>(n) && size < 5) return Check(r == kFrameTrailing);
    if (static_cast<long>(n) < size) return Check(r == kFrameIncomplete);
    if (static_cast<long>(n) > size) return Check(r == kFrameTrailing);
    if (b[n - 2] != kEtx) return Check(r == kFrameNoEtx);
    Check(r == (b[n - 1] == FrameLrc(b + 1, n - 2) ? kFrameValid : kFrameBadLrc));
}

void FuzzSpdcat(const uint8_t* b, size_t n, bool full) {
    const int r = spdcat::SpdcatFrameCheck(b, n);
    if (n < spdcat::kMinFrame) {
        Check(r == kFrameIncomplete);
    } else if (b[0] != kStx) {
        Check(r == kFrameNoStx);
    } else {
        const size_t size = FrameSize(b);
        if (n < size)
            Check(r == kFrameIncomplete);
        else if (b[size - 3] != kEtx)
            Check(r == kFrameNoEtx);
        else
            Check(r == (n == size ? kFrameValid : kFrameTrailing));
    }
    if (n == 0) return;
    const spdcat::Step s = spdcat::NextStep(b, n, full);
    Check(s.consume <= n);
    switch (s.event) {
        case spdcat::Event::Wait:
            Check(s.consume == 0 && r == kFrameIncomplete && !full);
            break;
        case spdcat::Event::AckRun:
        case spdcat::Event::NakRun:
            Check(s.consume == spdcat::kRunLength);
            break;
        case spdcat::Event::Frame:
            // Nine bytes are held, but a shorter frame in front of more
            // bytes goes too; its ETX at its place leaves LEN 2 or more.
            Check(s.consume >= 6 && b[0] == kStx && b[s.consume - 3] == kEtx);
            Check(n >= spdcat::kMinFrame);
            break;
        case spdcat::Event::Trouble:
            Check(s.code == -1 || s.code == -2 || s.code == -4);
            Check(s.consume >= 1);
            break;
    }
    // The log view: of a frame only STX, length, ETX and trailer; of other
    // bytes only ACK and NAK.
    std::unique_ptr<uint8_t[]> shown(new uint8_t[n]);
    spdcat::LogView(b, n, 0, n, shown.get());
    const bool frame = n >= 3 && b[0] == kStx;
    const size_t len = frame ? FrameSize(b) : 0;
    for (size_t i = 0; i < n; ++i) {
        bool open;
        if (frame)
            open = i < 3 || (len >= 6 && len <= n && i + 3 >= len && i < len);
        else
            open = b[i] == spdcat::kAck || b[i] == spdcat::kNak;
        Check(shown[i] == (open ? b[i] : '*'));
    }
}

void FuzzCatMessage(const uint8_t* b, size_t n) {
    const int r = cat::CatMessageCheck(b, n);
    Check(r == cat::kCatMessageComplete || r == cat::kCatMessageLacking || r == cat::kCatMessageUnknown);
    const size_t skip = cat::BytesBeforeNextStx(b, n);
    Check(skip <= n && (n == 0 || skip >= 1));
    for (size_t i = 1; i < skip; ++i) Check(b[i] != kStx);
    if (cat::IsPartialShortFrame(b, n)) Check(n >= 2 && n <= 5 && b[1] == 0xB1);
    cat::NeverDestination(b, n);
    if (IsShortFrame(b, n)) Check(b[1] == 0xB1 && b[4] == kEtx);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<uint8_t[]> b(new uint8_t[size]);  // none readable for an empty input
    std::memcpy(b.get(), data, size);
    FuzzDeviceFrame(b.get(), size);
    FuzzCatFrame(b.get(), size);
    FuzzSpdcat(b.get(), size, size >= 4096);
    FuzzCatMessage(b.get(), size);
    return 0;
}

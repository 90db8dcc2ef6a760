/*
 * Sends commands to the CAT and waits for what comes back. WriteRead returns the first bytes to
 * arrive without looking at their structure, while WriteReadSync calls CATSerialRead repeatedly
 * until ReplyKind recognises an answer. Both open the port through gCat and must close it on each
 * way out after a successful open; CATSerialRead works on a handle that is already open.
 */
#include "cat/cat_write_read.h"
#include "core/serial.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "cat/cat_family.h"
#include "cat/cat_link.h"
#include "cat/cat_log.h"
#include "cat/cat_message.h"
#include "cat/signature_points.h"
#include "core/family_serial_read.h"
#include "core/frame.h"
#include "core/receive_buffer.h"
#include "core/wipe.h"
#include "olvexcomm.h"

namespace ox::cat {

namespace {
constexpr uint8_t kAck = 0x06, kNak = 0x15;

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

struct KindOf {
    uint8_t data;
    const char* kind;
};
const KindOf kKinds[] = {{0x10, "XA"}, {0x06, "XB"}, {0x15, "XC"}, {'4', "XD"}, {'5', "XE"},
                         {'7', "XF"},  {'X', "XG"},  {'Y', "XH"},  {'y', "XI"}, {'I', "XJ"},
                         {'i', "XK"},  {'Z', "XL"},  {'z', "XM"}};

void LogEntry(const char* label, const void* out, const uint8_t* bytes, size_t n) {
    char head[48];
    std::snprintf(head, sizeof head, " I_N [%p, ", out);
    LogBytes(gCatLog, label, head, bytes, n, true);
}

int32_t Fail(const char* label, int32_t r) {
    LogLine(gCatLog, label, " OUT [%ld]", static_cast<long>(r));
    return r;
}

bool Valid(const uint8_t* bytes, int32_t length) { return bytes != nullptr && length >= 1; }
}  // namespace

bool IsProgressByte(uint8_t b) { return b == '1' || b == '2' || b == '6' || b == '9' || b == ':'; }

// Frames above 8 bytes are told apart by their first two data bytes, at indexes 5 and 6. An 8-byte
// frame has one data byte: '7' gives "XF", while '1' is not in the table and gives null, so
// WriteReadSync goes on waiting.
const char* ReplyKind(const uint8_t* frame, size_t frameLength) {
    if (frameLength > 8) return frameLength >= 7 && frame[5] == 'N' && frame[6] == 'E' ? "NE" : "00";
    if (frameLength != 8) return nullptr;
    for (const KindOf& k : kKinds)
        if (k.data == frame[5]) return k.kind;
    return nullptr;
}

// Bytes gather in buf over several reads, and each pass takes off what it recognises until a frame
// of at least 8 bytes ends the wait. data must hold kCatBufferSize bytes, since it is cleared to
// that size before a frame is copied in.
int32_t CATSerialRead(platform::PortHandle handle, uint32_t timeoutMs, uint8_t* code, uint8_t* data) {
    ReceiveBuffer buf;
    const uint32_t start = TickMs();
    bool taken = false;
    while (!taken && TickMs() - start < timeoutMs) {
        buf.Fill(handle);
        LogBytes(gCatLog, "CATSerialRead", " READ [", buf.data(), buf.count(), false);
        if (buf.count() == 0) {
            Pause();
            continue;
        }
        while (IsShortFrame(buf.data(), buf.count())) {
            gCatLink.ring.Store(buf.data());
            AddSignaturePoint(buf.data()[2], buf.data()[3]);
            buf.Consume(kShortFrameSize);
        }
        const uint8_t* p = buf.data();
        const size_t n = buf.count();
        // A lone ACK or NAK is noted in *code and data[0] but does not end the wait; the frame
        // taken later overwrites both.
        if (n == 1 && (p[0] == kAck || p[0] == kNak)) {
            *code = p[0];
            data[0] = p[0];
            buf.Reset();
            continue;
        }
        // Too short for a frame, or empty once the short frames are gone; the bytes stay held for
        // the next read.
        if (n < 6) continue;
        if (n == 8 && p[3] == 0xA0) {
            buf.Reset();
            continue;
        }
        if (n == 8 && p[5] == '9') ClearSignaturePoints();
        int r = CatFrameCheck(p, n);
        const long size = CatFrameSize(p, n);
        // A size below 7 is treated as a damaged frame, so that zero or a negative value never
        // reaches the cast and the memcpy below.
        if ((r == kFrameValid || r == kFrameTrailing) && size < 7) r = kFrameNoEtx;
        if (r == kFrameIncomplete) {
            if (buf.full()) buf.Reset();  // a frame longer than the buffer never completes
            continue;
        }
        if (r == kFrameNoStx) {
            // A stray byte must not cost the answer behind it.
            buf.Consume(BytesBeforeNextStx(p, n));
            continue;
        }
        if (r != kFrameValid && r != kFrameTrailing) {
            buf.Reset();
            Pause();
            continue;
        }
        const size_t length = static_cast<size_t>(size);
        std::memset(data, 0, kCatBufferSize);
        std::memcpy(data, p, length);
        // A 7-byte frame does not end the wait. If bytes follow it, it is consumed so that the
        // next pass sees them.
        if (length >= 8) {
            *code = length > 8 ? 0 : p[5];
            taken = true;
        } else if (r == kFrameTrailing) {
            buf.Consume(length);
        } else {
            Pause();
        }
    }
    // Counted before the discard and including bytes behind the frame: a 10-byte frame with 2 more
    // gives 12, although data holds just the frame and zeros.
    const int32_t held = static_cast<int32_t>(buf.count());
    buf.Discard();
    return taken ? held : OLVEX_E_TIMEOUT;
}

int32_t WriteRead(uint8_t* out, const uint8_t* bytes, int32_t length) {
    const char* kLabel = "CATWriteRead";
    if (out == nullptr || !Valid(bytes, length)) return OLVEX_E_INVALID_PARAMETER;
    const size_t n = static_cast<size_t>(length);
    LogEntry(kLabel, out, bytes, n);
    int32_t r = FamilySyncOpen(gCat);
    if (r != 0) return Fail(kLabel, r);
    r = SendBytes(gCat.handle, bytes, n);
    if (r != 0) {
        FamilySyncClose(gCat);
        return Fail(kLabel, r);
    }
    int32_t got = 0;
    const uint32_t start = TickMs();
    while (TickMs() - start < kWriteReadBurstMs) {
        got = SerialRead(gCat.handle.load(), out);
        if (got > 0) break;
        got = 0;
        Pause();
    }
    FamilySyncClose(gCat);
    if (got <= 0) return Fail(kLabel, OLVEX_E_TIMEOUT);
    LogBytes(gCatLog, kLabel, " OUT [", out, static_cast<size_t>(got), true);
    return got;
}

int32_t WriteReadSync(char* kind, uint8_t* data, const uint8_t* bytes, int32_t length, const char* waitSeconds,
                      int32_t lrc) {
    const char* kLabel = "CATWriteReadSync";
    if (kind == nullptr || data == nullptr || waitSeconds == nullptr || !Valid(bytes, length) ||
        (lrc == 1 && static_cast<size_t>(length) > kCatBufferSize - 1))
        return OLVEX_E_INVALID_PARAMETER;
    size_t n = static_cast<size_t>(length);
    LogEntry(kLabel, data, bytes, n);
    int32_t r = FamilySyncOpen(gCat);
    if (r != 0) return Fail(kLabel, r);
    uint8_t command[kCatBufferSize];
    const uint8_t* sent = bytes;
    if (lrc == 1) {
        std::memcpy(command, bytes, n);
        command[n] = CatLrc(bytes, n);
        ++n;
        sent = command;
        LogBytes(gCatLog, kLabel, " LRC I_N [", command, n, true);
    }
    r = SendBytes(gCat.handle, sent, n);
    // Worked out before the wipe, since sent may point into command. A data byte of '0' or 0x10
    // means no answer is awaited: the call reports "00" and its length 2, leaving data untouched.
    const bool awaited = !(n > 5 && (sent[5] == '0' || sent[5] == 0x10));
    if (sent == command) Wipe3(command, n);
    if (r != 0) {
        FamilySyncClose(gCat);
        return Fail(kLabel, r);
    }
    if (!awaited) {
        FamilySyncClose(gCat);
        Fail(kLabel, 0);
        std::memcpy(kind, "00", 3);
        return 2;
    }
    // One second is added: "5" waits 6000 ms, and text without a number counts as 0, so 1000 ms. A
    // negative total becomes 0, and the loop is not entered.
    const long long deadline = (static_cast<long long>(std::strtol(waitSeconds, nullptr, 10)) + 1) * 1000LL;
    const uint32_t limit = deadline < 0 ? 0 : deadline > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<uint32_t>(deadline);
    const uint32_t start = TickMs();
    int32_t got = OLVEX_E_TIMEOUT;
    bool answered = false;
    uint8_t reply[kCatBufferSize];
    while (!answered && TickMs() - start < limit) {
        uint8_t code = 0;
        std::memset(reply, 0, sizeof reply);
        got = CATSerialRead(gCat.handle.load(), limit - (TickMs() - start), &code, reply);
        if (got < 1) break;
        // The frame's own size is needed here, as got may include bytes behind it: an 8-byte frame
        // with 2 more would otherwise pass for a long one and be reported as "00".
        const char* k = ReplyKind(reply, static_cast<size_t>(CatFrameSize(reply, kCatBufferSize)));
        if (k != nullptr) {
            std::memcpy(kind, k, 2);
            std::memcpy(data, reply, static_cast<size_t>(got));
            data[got] = 0;
            answered = true;
        } else if (!IsProgressByte(code)) {
            Pause();
        }
    }
    Wipe3(reply, sizeof reply);
    kind[2] = 0;
    FamilySyncClose(gCat);
    // got can be above 0 here when the limit ran out after a frame that was no answer; that counts
    // as a timeout.
    if (!answered) return Fail(kLabel, got < 1 ? got : OLVEX_E_TIMEOUT);
    LogBytes(gCatLog, kLabel, " OUT [", data, static_cast<size_t>(got), true);
    return got;
}

}  // namespace ox::cat

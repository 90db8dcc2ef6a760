#include "reader/reader_sync.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/family_serial_read.h"
#include "core/wipe.h"
#include "olvexcomm.h"
#include "reader/reader_device.h"
#include "reader/reader_family.h"

namespace ox::reader {

namespace {
constexpr uint8_t kCardStatusReply = 0xD6;
constexpr size_t kOutMax = kReplySlotSize - 1;  // the caller's 4096 bytes with the NUL

// Work buffers hold card data: wiped when they go.
struct WorkBuffer {
    uint8_t bytes[kReplySlotSize] = {};
    ~WorkBuffer() { Wipe3(bytes, sizeof bytes); }
    void Clear() { Wipe3(bytes, sizeof bytes); }
};

bool Accepted(const SyncMember& m, uint8_t code) {
    for (uint8_t i = 0; i < m.acceptedCount; ++i)
        if (m.accepted[i] == code) return true;
    return false;
}

void CopyWithNul(uint8_t* out, const uint8_t* src, int32_t n) {
    size_t k = static_cast<size_t>(n) < kOutMax ? static_cast<size_t>(n) : kOutMax;
    std::memcpy(out, src, k);
    out[k] = 0;
}

// The prefix stays in front; the fields are taken from the bare data.
void CopyCashIc(uint8_t* out, const uint8_t* src, int32_t n) {
    uint8_t layout[1025] = {};
    char prefix[16];
    size_t prefixLen = ReplyPrefix(src, static_cast<size_t>(n), prefix);
    size_t k = CashIcLayout(src + prefixLen, prefix, prefixLen, layout);
    std::memcpy(out, layout, k + 1);
    Wipe3(layout, sizeof layout);
}

void UnknownData(const ReaderDevice& rd, const SyncMember& m) {
    LogLine(rd.family.log, Label(rd, m.label), " Unknown Data");
}

// Looping and computed-limit kinds.  *traced false for the early returns.
int32_t WaitWithinSeconds(const ReaderDevice& rd, const SyncMember& m, uint8_t* out, const char* seconds, bool* traced) {
    const int64_t limit = SecondsLimitMs(seconds);
    const uint32_t start = TickMs();
    int32_t last = 0;
    WorkBuffer work;
    for (;;) {
        int64_t elapsed = static_cast<int64_t>(static_cast<uint32_t>(TickMs() - start));
        if (elapsed >= limit) return last;
        uint8_t code = 0;
        work.Clear();
        last = ReaderSerialRead(rd, static_cast<uint32_t>(limit - elapsed), &code, work.bytes);
        if (last < 1) {
            *traced = false;
            return last;
        }
        if (m.wait == ReplyWait::kFirstComputed || Accepted(m, code)) {
            if (m.cashIc)
                CopyCashIc(out, work.bytes, last);
            else
                CopyWithNul(out, work.bytes, last);
            return last;
        }
        if (!(code == kCardStatusReply && m.skipCardStatusSilently)) UnknownData(rd, m);
    }
}

int32_t WaitOneReply(const ReaderDevice& rd, const SyncMember& m, uint8_t* out) {
    WorkBuffer work;
    uint8_t code = 0;
    int32_t r = ReaderSerialRead(rd, m.limitMs, &code, work.bytes);
    if (m.acceptedCount == 0 || code != m.accepted[0]) {
        UnknownData(rd, m);
        return OLVEX_E_WRONG_KIND;
    }
    CopyWithNul(out, work.bytes, r);
    return r;
}
}  // namespace

int64_t SecondsLimitMs(const char* seconds) {
    long v = std::strtol(seconds, nullptr, 10);  // stops at the first non-digit, 0 for none
    const long kMax = 2000000;                   // about 23 days: no overflow below
    if (v > kMax) v = kMax;
    if (v < -kMax) v = -kMax;
    return (static_cast<int64_t>(v) + 1) * 1000;
}

int32_t SyncBegin(const ReaderDevice& rd, const SyncMember& m) {
    LogIn(rd.family.log, Label(rd, m.label));
    return FamilySyncOpen(rd.family);
}

int32_t SyncAbort(const ReaderDevice& rd, int32_t result) {
    FamilySyncClose(rd.family);
    return result;
}

int32_t SyncWaitAndEnd(const ReaderDevice& rd, const SyncMember& m, uint8_t* out, const char* seconds) {
    bool traced = true;
    int32_t r;
    switch (m.wait) {
        case ReplyWait::kFirstFixed: {
            uint8_t code = 0;
            r = ReaderSerialRead(rd, m.limitMs, &code, out);
            break;
        }
        case ReplyWait::kOneReply:
            r = WaitOneReply(rd, m, out);
            break;
        default:
            r = WaitWithinSeconds(rd, m, out, seconds, &traced);
            break;
    }
    FamilySyncClose(rd.family);
    if (traced) LogOut(rd.family.log, Label(rd, m.label), r);
    return r;
}

}  // namespace ox::reader

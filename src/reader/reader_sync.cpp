/*
 * Carries a synchronous reader call through its steps around the command: SyncBegin logs and opens
 * the port, then either SyncAbort closes it after a failed build, or SyncWaitAndEnd waits for the
 * reply, closes the port and logs the result. After a SyncBegin that returned 0, one of the other
 * two must follow, or the port stays open. The member's wait kind decides whether the reply is
 * read straight into out or passes through a wiped work buffer first.
 */
#include "reader/reader_sync.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "core/family_serial_read.h"
#include "core/reply_wait.h"
#include "core/wipe.h"
#include "olvexcomm.h"
#include "reader/reader_device.h"
#include "reader/reader_family.h"

namespace ox::reader {

namespace {
constexpr size_t kOutMax = kReplySlotSize - 1;  // the caller's 4096 bytes with the NUL

// Work buffers hold card data: wiped when they go.
struct WorkBuffer {
    uint8_t bytes[kReplySlotSize] = {};
    ~WorkBuffer() { Wipe3(bytes, sizeof bytes); }
    void Clear() { Wipe3(bytes, sizeof bytes); }
};

// Cuts at 4095 bytes so that the NUL still fits: a count of 5000 copies 4095 bytes and ends them
// at out[4095].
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
    // One byte more than the layout's length, so the terminating zero goes along.
    std::memcpy(out, layout, k + 1);
    Wipe3(layout, sizeof layout);
}

void UnknownData(const ReaderDevice& rd, const SyncMember& m) {
    LogLine(rd.family.log, Label(rd, m.label), " Unknown Data");
}

// Looping and computed-limit kinds.  *traced false for the early returns.
int32_t WaitWithinSeconds(const ReaderDevice& rd, const SyncMember& m, uint8_t* out, const char* seconds,
                          bool* traced) {
    WorkBuffer work;
    // An accepted count of 0 is how the rule asks for a reply of any code.
    const bool anyCode = m.wait == ReplyWait::kFirstComputed;
    const ReplyWaitRule rule{m.accepted, anyCode ? 0u : m.acceptedCount, m.skipCardStatusSilently};
    ReplyWaitEnd end;
    int32_t r = WaitForReply(rd.family, Label(rd, m.label), Label(rd, "ReaderSerialRead"), SecondsLimitMs(seconds),
                             rule, work.bytes, &end);
    // Only this end suppresses the closing log line in SyncWaitAndEnd. The other unaccepted ends
    // are still logged, and none of them writes to out.
    if (end == ReplyWaitEnd::kFailed) *traced = false;
    if (end != ReplyWaitEnd::kAccepted) return r;
    if (m.cashIc)
        CopyCashIc(out, work.bytes, r);
    else
        CopyWithNul(out, work.bytes, r);
    // The length of the reply as received, even when CopyCashIc has rearranged it.
    return r;
}

int32_t WaitOneReply(const ReaderDevice& rd, const SyncMember& m, uint8_t* out) {
    WorkBuffer work;
    uint8_t code = 0;
    int32_t r = ReaderSerialRead(rd, m.limitMs, &code, work.bytes);
    // The code alone decides: whatever r says, a code other than accepted[0] gives
    // OLVEX_E_WRONG_KIND and leaves out as it was.
    if (m.acceptedCount == 0 || code != m.accepted[0]) {
        UnknownData(rd, m);
        return OLVEX_E_WRONG_KIND;
    }
    CopyWithNul(out, work.bytes, r);
    return r;
}
}  // namespace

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
        // The reply code is read but not compared, since any reply is taken here.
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

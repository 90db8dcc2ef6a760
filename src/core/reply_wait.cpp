/*
 * Repeats port reads within one overall time limit until a reply with an accepted code arrives.
 * Each read is given only the time still left, so replies passed over do not extend the wait.
 */
#include "core/reply_wait.h"

#include <cstdlib>

#include "core/family_serial_read.h"
#include "core/wipe.h"
#include "core/device_family.h"

namespace ox {

namespace {
constexpr uint8_t kCardStatusReply = 0xD6;

bool Accepted(const ReplyWaitRule& s, uint8_t code) {
    if (s.acceptedCount == 0) return true;
    for (size_t i = 0; i < s.acceptedCount; ++i)
        if (s.accepted[i] == code) return true;
    return false;
}
}  // namespace

int32_t WaitForReply(DeviceFamilyState& f, const char* label, const char* readLabel, int64_t limitMs,
                     const ReplyWaitRule& rule, uint8_t* work, ReplyWaitEnd* end) {
    const uint32_t start = TickMs();
    int32_t last = 0;
    for (;;) {
        // The unsigned 32-bit difference stays right when the tick counter wraps: from 0xFFFFFF00
        // to 0x00000100 gives 512 ms.
        int64_t elapsed = static_cast<int64_t>(static_cast<uint32_t>(TickMs() - start));
        if (elapsed >= limitMs) {
            *end = ReplyWaitEnd::kLimit;
            // This can be the positive length of a reply that was passed over, so callers must
            // look at *end before using the result.
            return last;
        }
        uint8_t code = 0;
        // Wiped before each read, so a short reply is not followed by the tail of a longer one
        // passed over earlier.
        Wipe3(work, kReplySlotSize);
        last = FamilySerialRead(f, readLabel, static_cast<uint32_t>(limitMs - elapsed), &code, work);
        if (last < 1) {
            *end = ReplyWaitEnd::kFailed;
            return last;
        }
        if (Accepted(rule, code)) {
            *end = ReplyWaitEnd::kAccepted;
            return last;
        }
        if (!(code == kCardStatusReply && rule.skipCardStatusSilently)) LogLine(f.log, label, " Unknown Data");
    }
}

// "30" gives 31000 and a text without digits gives 1000. "-5" gives -4000, with which WaitForReply
// ends at once as kLimit without reading.
int64_t SecondsLimitMs(const char* seconds) {
    long v = std::strtol(seconds, nullptr, 10);  // stops at the first non-digit, 0 for none
    // The largest result, 2000001000, also fits the 32-bit time-out that WaitForReply passes on.
    const long kMax = 2000000;                   // about 23 days: no overflow below
    if (v > kMax) v = kMax;
    if (v < -kMax) v = -kMax;
    return (static_cast<int64_t>(v) + 1) * 1000;
}

}  // namespace ox

// The reply wait of the synchronous calls whose limit comes from a
// seconds text: replies of other codes are passed over until an accepted
// one arrives or the limit passes.  The card reader and the pad's card
// reader share it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/device_family.h"
#include "core/log.h"

namespace ox {

struct ReplyWaitRule {
    const uint8_t* accepted;      // codes that end the wait; none: the first reply
    size_t acceptedCount;
    bool skipCardStatusSilently;  // 0xD6 passed over without " Unknown Data"
};

enum class ReplyWaitEnd {
    kAccepted,  // the result is the reply's length, its data in work
    kFailed,    // a read gave a result below 1 (time-out, error, nothing usable)
    kLimit,     // the limit passed; the result is the last read's (0 for none)
};

// Reads the family's port (FamilySerialRead, traced under readLabel) into
// work (4096 bytes) until the wait ends; other codes are logged
// " Unknown Data" under label and passed over.
int32_t WaitForReply(DeviceFamilyState& f, const char* label, const char* readLabel, int64_t limitMs,
                     const ReplyWaitRule& rule, uint8_t* work, ReplyWaitEnd* end);

// Reply time limit from a seconds text: (its decimal value + 1) * 1000 ms.
int64_t SecondsLimitMs(const char* seconds);

}  // namespace ox

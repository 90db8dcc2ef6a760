// The synchronous reader calls (card reader and NFC reader): open the port,
// send the command with its builder, wait for the reply as the member's
// kind says, close the port.
#pragma once
#include <cstdint>

#include "core/log.h"

namespace ox::reader {

enum class ReplyWait {
    kFirstFixed,     // first complete reply within a fixed limit, straight out
    kLooping,        // accepted codes within the seconds limit, others skipped
    kFirstComputed,  // first reply of any code within the seconds limit
    kOneReply,       // one reply of the expected code, else -13
};

struct SyncMember {
    const char* label;
    ReplyWait wait;
    uint32_t limitMs;           // fixed limits; the looping kinds use seconds
    const uint8_t* accepted;    // codes ending the wait (one for kOneReply)
    uint8_t acceptedCount;
    bool skipCardStatusSilently;  // 0xD6 skipped without " Unknown Data"
    bool cashIc;                // the reply is rearranged
};

struct ReaderDevice;

// Steps around the builder; internal to RunSync.
int32_t SyncBegin(const ReaderDevice& rd, const SyncMember& m);
int32_t SyncAbort(const ReaderDevice& rd, int32_t result);
int32_t SyncWaitAndEnd(const ReaderDevice& rd, const SyncMember& m, uint8_t* out, const char* seconds);

// One call of rd's family: m.label is the card reader's name of the member,
// made rd's own.  seconds: the command's seconds text for the looping
// kinds, else null.
template <class Build>
int32_t RunSync(const ReaderDevice& rd, const SyncMember& m, uint8_t* out, const char* seconds,
                Build build) {
    int32_t r = SyncBegin(rd, m);
    if (r != 0) return r;
    r = build();
    if (r != 0) return SyncAbort(rd, r);
    return SyncWaitAndEnd(rd, m, out, seconds);
}

}  // namespace ox::reader

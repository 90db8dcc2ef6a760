/*
 * Runs one pad command as a blocking exchange: open the port, send, wait for the reply, close.
 * Once the open has succeeded, every path closes the port again, also when the send fails. Replies
 * land in a stack buffer that is wiped before the return, since they may hold card data. The port
 * search uses the initialization exchange as its probe.
 */
#include "pad/pad_sync.h"

#include <cstring>

#include "core/device_family.h"
#include "core/port_search.h"
#include "core/reply_wait.h"
#include "core/wipe.h"
#include "pad/pad_commands.h"
#include "pad/pad_family.h"

namespace ox::pad {

namespace {
constexpr uint32_t kInitializationWaitMs = 3000;
constexpr uint8_t kAck = 0x06;

bool PadAnswers(const char*) { return Initialization3000() == 0; }

const uint8_t kCardDataCodes[] = {0xD2, 0xD5, 0xD8, 0x59, 0x56};
}  // namespace

int32_t ReaderCall(const char* label, bool cardData, const char* seconds, uint8_t* out, SendCommand send,
                   const void* args) {
    LogIn(gPadLog, label);
    int32_t r = FamilySyncOpen(gPad);
    if (r != 0) return r;
    r = send(args);
    if (r != 0) {
        FamilySyncClose(gPad);
        return r;
    }
    const ReplyWaitRule rule{kCardDataCodes, cardData ? sizeof kCardDataCodes : 0, true};
    uint8_t work[kReplySlotSize];
    ReplyWaitEnd end;
    r = WaitForReply(gPad, label, "PadSerialRead", SecondsLimitMs(seconds), rule, work, &end);
    FamilySyncClose(gPad);
    if (end == ReplyWaitEnd::kFailed) {
        Wipe3(work, sizeof work);
        return r;
    }
    if (end == ReplyWaitEnd::kAccepted) {
        // The cap keeps the last byte for the NUL, so out needs room for kReplySlotSize bytes.
        size_t n = static_cast<size_t>(r) < kReplySlotSize - 1 ? static_cast<size_t>(r) : kReplySlotSize - 1;
        std::memcpy(out, work, n);
        out[n] = 0;
    } else {
        // Only passed-over replies, or none: no card data.
        r = OLVEX_E_TIMEOUT;
    }
    Wipe3(work, sizeof work);
    LogOut(gPadLog, label, r);
    return r;
}

int32_t Initialization3000() {
    int32_t r = FamilySyncOpen(gPad);
    if (r != 0) return r;
    r = Initialization();
    if (r != 0) {
        FamilySyncClose(gPad);
        return r;
    }
    uint8_t code = 0;
    uint8_t data[kReplySlotSize];
    r = PadSerialRead(kInitializationWaitMs, &code, data);
    Wipe3(data, sizeof data);
    FamilySyncClose(gPad);
    // A reply without data returns 0 here before its code is looked at. With one data byte, code
    // 0x06 gives 0 and any other code gives 1.
    if (r < 1) return r;
    return code == kAck ? 0 : r;
}

int32_t SearchPort(uint32_t baud) {
    return SearchSerialPort(gPad, "SearchPadSerialPort", baud, true, PadAnswers);
}

}  // namespace ox::pad

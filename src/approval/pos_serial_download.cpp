/*
 * Fetches a serial number from the host in one kind-5 conversation. The entry checks its
 * arguments, builds a fixed 105-byte telegram, sends it through Communicate and reads the answer
 * through a bounded view. A number found there goes both to the caller and into the process-wide
 * gPosIdentity. Both buffers are wiped before the result is logged.
 */
#include "approval/pos_serial_download.h"

#include <cstring>

#include "approval/communicate.h"
#include "approval/pos_identity.h"
#include "approval/request.h"
#include "approval/telegram_view.h"
#include "core/log.h"
#include "core/wipe.h"
#include "olvexcomm.h"

namespace ox {

namespace {
constexpr int32_t kFieldAB = 10;
constexpr size_t kFieldDE = 16;
constexpr size_t kFieldC = 8;

size_t Length(const char* text) { return text != nullptr ? std::strlen(text) : 0; }

// Text at least width long: its first width characters; else fill.
void Place(uint8_t* at, const char* text, size_t width, bool exact, char fill) {
    // With exact, a text of any other length is replaced by fill: 15 or 17 characters for a
    // 16-byte field give sixteen "#". Without it, a longer text is cut to width. Null counts as
    // length 0, so it is never copied.
    const size_t n = Length(text);
    if (exact ? n == width : n >= width)
        std::memcpy(at, text, width);
    else
        std::memset(at, fill, width);
}

const char* Shown(const char* text) { return text != nullptr ? text : "(null)"; }
}  // namespace

// Copies a and b without a check, so both must hold 10 characters; the entry makes sure of that
// first.
void BuildSerialTelegram(uint8_t out[kSerialTelegramSize], const char* a, const char* b,
                         const char* c, const char* d, const char* e) {
    // Blanks first: bytes 17-20 and 83-102 are not written again and go out as spaces.
    std::memset(out, ' ', kSerialTelegramSize);
    // The length field does not count itself: 105 - 4 gives "0101".
    PutDigits(out, 4, kSerialTelegramSize - 4);
    out[4] = 0x02;
    out[5] = 'O';
    out[6] = 'W';
    std::memcpy(out + 7, a, kFieldAB);
    std::memset(out + 21, '0', 12);
    std::memcpy(out + 33, b, kFieldAB);
    Place(out + 43, d, kFieldDE, true, '#');
    Place(out + 59, e, kFieldDE, true, '#');
    Place(out + 75, c, kFieldC, false, ' ');
    out[103] = 0x03;
    out[104] = kCr;
}

int32_t DownloadPosSerialEntry(char* serial, const char* host, int32_t port, int32_t timeout,
                               int32_t flags, const char* a, const char* b, const char* c,
                               const char* d, const char* e) {
    const char kLabel[] = "DownloadPosSerialNum";
    LogLine(gApprovalLog, kLabel, " I_N [%s, %ld, %ld, %ld, %s, %s, %s, %s, %s]",
            host != nullptr ? host : "", static_cast<long>(port), static_cast<long>(timeout),
            static_cast<long>(flags), Shown(a), Shown(b), Shown(c), Shown(d), Shown(e));
    int32_t r = 0;
    // The first failing check decides the code, so a short a is reported even when b is short too.
    // Later characters beyond the tenth are ignored.
    if (Length(a) < kFieldAB)
        r = kDownloadNoTextA;
    else if (Length(b) < kFieldAB)
        r = kDownloadNoTextB;
    else if (serial == nullptr)
        r = kDownloadNoOutput;
    else if (host == nullptr || port < 0 || port > 65535 || timeout < 0)
        r = OLVEX_E_INVALID_PARAMETER;
    if (r != 0) {
        LogLine(gApprovalLog, kLabel, " OUT [%ld]", static_cast<long>(r));
        return r;
    }
    uint8_t telegram[kSerialTelegramSize];
    BuildSerialTelegram(telegram, a, b, c, d, e);
    uint8_t answer[kTelegramMax] = {};
    int32_t n = 0;
    r = Communicate(answer, &n, host, static_cast<uint16_t>(port), 5, telegram, kSerialTelegramSize,
                    RequestTimeoutMs(timeout), static_cast<uint32_t>(flags));
    if (r == OLVEX_APPR_ACK_FAILED || r == OLVEX_APPR_NO_EOT) r = 0;
    // An answer too short to hold the number leaves the stored one as it was.
    const TelegramView ans{answer, n};
    // Bytes 88-102 must all have arrived, so an answer below 103 bytes stores nothing. At gives -1
    // outside the answer, which cannot equal "O".
    if (r == 0 && ans.At(33) == 'O' && ans.Has(kSerialAnswerAt, kPosSerialLength)) {
        std::memcpy(serial, answer + kSerialAnswerAt, kPosSerialLength);
        // Clearing all 16 bytes and copying 15 keeps the stored number terminated.
        std::memset(gPosIdentity.serial, 0, sizeof gPosIdentity.serial);
        std::memcpy(gPosIdentity.serial, answer + kSerialAnswerAt, kPosSerialLength);
    }
    Wipe3(answer, sizeof answer);
    Wipe3(telegram, sizeof telegram);
    LogLine(gApprovalLog, kLabel, " OUT [%ld]", static_cast<long>(r));
    return r;
}

}  // namespace ox

/*
 * Runs one request and answer over a fresh connection, with the differences between hosts taken
 * from a HostRoute. The arguments are checked first; then the request is logged masked, given its
 * optional CRC trailer, and sent through the route's plain or envelope exchange. The caller's
 * answer and length are written last, so a failed conversation leaves both as they were.
 */
#include "approval/host_conversation.h"

#include <cstring>

#include "approval/approval_log.h"
#include "olvexcomm.h"

namespace ox {

namespace {
bool Has(uint32_t flags, uint32_t bit) { return (flags & bit) != 0; }

// The route's mask overwrites scratch in place, so it works on a copy and the telegram itself
// stays intact.
void LogCopy(const HostRoute& route, ConversationBuffers& b, const char* head, int32_t kind,
             const uint8_t* tg, int32_t len, uint32_t flags, bool answer) {
    if (LogLevel() <= 0) return;
    std::memset(b.scratch, 0, sizeof b.scratch);
    std::memcpy(b.scratch, tg, static_cast<size_t>(len));
    (answer ? route.maskAnswer : route.maskRequest)(b.scratch, kind, len, Has(flags, OLVEX_FLAG_RAW_LOG));
    LogScratch(b, route.log, route.label, head, len);
}
}  // namespace

void MaskRange(uint8_t* scratch, int32_t length, int32_t from, int32_t count) {
    if (from < 0 || count <= 0 || from >= length) return;
    // With length 400, from 387 and count 20, count becomes 13. Subtracting cannot overflow here,
    // while from + count could.
    if (count > length - from) count = length - from;
    std::memset(scratch + from, '*', static_cast<size_t>(count));
}

int32_t CommunicateHost(const HostRoute& route, uint8_t* answer, int32_t* answerLen, const char* host,
                        uint16_t port, int32_t kind, const uint8_t* request, int32_t length,
                        uint32_t timeoutMs, uint32_t flags) {
    ConversationBuffers b;
    Conversation c(b);
    // The trailer must fit as well: with the CRC flag 4094 bytes is the longest request, and 4095
    // would grow to 4097.
    const int32_t grown = length + (Has(flags, OLVEX_FLAG_CRC) ? 2 : 0);
    if (!ConversationArgsOk(answer, answerLen, host, request, length) || grown > kTelegramMax) {
        LogLine(route.log, route.label, " REQ LENGTH [%ld]", static_cast<long>(length));
        return OLVEX_E_INVALID_PARAMETER;
    }
    LogCopy(route, b, " REQ [", kind, request, length, flags, false);
    std::memcpy(b.send, request, static_cast<size_t>(length));
    c.sendHeld = true;
    int32_t n = length;
    if (Has(flags, OLVEX_FLAG_CRC)) AppendCrc(b.send, &n);

    int32_t r = SocketConnect(&c.socket, host, port, timeoutMs);
    if (r != 0) {
        LogApprovalError(route.log, route.label, r);
        return OLVEX_APPR_NO_CONNECTION;
    }
    if (Has(flags, OLVEX_FLAG_TEXT_HANDSHAKE) && !AwaitGreeting(route.log, c.socket, route.label, "ENQ", 3))
        return OLVEX_APPR_RECV_FAILED;

    std::memset(b.answer, 0, sizeof b.answer);
    c.answerHeld = true;
    const ExchangeFn exchange = route.plain(request, flags) ? route.plainExchange : route.envelopeExchange;
    int32_t got = exchange(c.socket, b.send, n, b.answer, kTelegramMax);
    // Zero bytes count as a failed receive, since returning 0 would report success without an
    // answer.
    if (got <= 0) return got < 0 ? got : OLVEX_APPR_RECV_FAILED;
    // The exchange has already run here, so the host has seen the request although its answer is
    // neither logged nor handed over.
    if (route.discardOnIgnoreEot && Has(flags, OLVEX_FLAG_IGNORE_EOT)) return OLVEX_APPR_RECV_FAILED;
    LogCopy(route, b, " RES [", kind, b.answer, got, flags, true);
    std::memcpy(answer, b.answer, static_cast<size_t>(got));
    *answerLen = got;
    return 0;
}

}  // namespace ox

/*
 * Carries one request to the host and brings the answer back. CommunicateWith checks and logs the
 * request, copies it into the send buffer, extends it there, connects, waits for the greetings the
 * flags ask for and exchanges telegrams; Deliver then hands out the answer and does the handshake.
 * CommunicateQMB takes a shorter path to the same Deliver. A Conversation object owns the socket
 * and knows which buffers hold telegram bytes, so an early return needs no cleanup of its own.
 */
#include "approval/communicate.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "approval/approval_log.h"
#include "approval/conversation.h"
#include "approval/encrypted_exchange.h"
#include "approval/exchange.h"
#include "approval/log_mask.h"
#include "approval/pos_identity.h"
#include "core/frame.h"
#include "core/log.h"
#include "core/tcp.h"
#include "core/wipe.h"
#include "olvexcomm.h"
#include "utility/mac_address.h"

namespace ox {

namespace {
const char kLabel[] = "Communicate";
const char kLabelQmb[] = "CommunicateQMB";
// " SocketConnect %d <attempt result> [%d]", the words in code page 949.
const char kConnectLine[] = " SocketConnect %d \xBD\xC3\xB5\xB5 \xB0\xE1\xB0\xFA [%d]";
constexpr int32_t kMacFieldSize = 20;
constexpr uint8_t kEnq = 0x05;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kEot = 0x04;

bool Has(uint32_t flags, uint32_t bit) { return (flags & bit) != 0; }

void Pause() { std::this_thread::sleep_for(std::chrono::milliseconds(kConnectPauseMs)); }

// With logging off no masked copy is made.
void LogMasked(ConversationBuffers& b, const char* label, const char* head, int32_t len) {
    LogScratch(b, gApprovalLog, label, head, len);
}

void LogRequest(ConversationBuffers& b, const char* label, const char* head, int32_t kind,
                const uint8_t* tg, int32_t len, bool carriesBlock, uint32_t flags) {
    if (LogLevel() <= 0) return;
    std::memset(b.scratch, 0, sizeof b.scratch);
    MaskRequestForLog(b.scratch, kind, tg, len, carriesBlock, Has(flags, OLVEX_FLAG_RAW_LOG));
    LogMasked(b, label, head, len);
}

// Reads b.answer, so it must run before Deliver, which wipes that buffer.
void LogAnswer(ConversationBuffers& b, const char* label, int32_t kind, int32_t len, uint32_t flags) {
    if (LogLevel() <= 0) return;
    MaskResponseForLog(b.scratch, kind, b.answer, len, Has(flags, OLVEX_FLAG_RAW_LOG));
    LogMasked(b, label, " RES [", len);
}

// Steps after the answer: hand it out, then the ACK/EOT handshake.
int32_t Deliver(Conversation& c, const char* label, int32_t n, uint8_t* answer, int32_t* answerLen,
                uint32_t flags) {
    // The answer is handed out before the handshake, so the caller has it even when the ACK or EOT
    // fails. The copy must precede Release, which wipes its source.
    std::memcpy(answer, c.b.answer, static_cast<size_t>(n));
    *answerLen = n;
    c.Release();
    if (Has(flags, OLVEX_FLAG_NO_HANDSHAKE)) return 0;

    const bool text = Has(flags, OLVEX_FLAG_TEXT_HANDSHAKE);
    // One byte is sent; the 0 after it ends the string for the log line.
    const uint8_t byteAck[2] = {kAck, 0};
    const uint8_t* ack = text ? reinterpret_cast<const uint8_t*>("ACK") : byteAck;
    LogLine(gApprovalLog, label, " SND [%s]", reinterpret_cast<const char*>(ack));
    // At most 3 bytes are received, so the fourth stays 0 and ends the string for the log.
    uint8_t reply[4] = {};
    int32_t r = SendRecvACKEOT(c.socket, ack, text ? 3 : 1, reply, 3);
    LogLine(gApprovalLog, label, " RCV [%s]", reinterpret_cast<const char*>(reply));
    if (Has(flags, OLVEX_FLAG_IGNORE_EOT)) reply[0] = 0;
    if (r == kExchangeSendFailed) return OLVEX_APPR_ACK_FAILED;
    if (r == kExchangeRecvFailed) return OLVEX_APPR_NO_EOT;
    // The control byte and the text are both accepted, whichever form of ACK was sent.
    if (reply[0] == kEot || std::memcmp(reply, "EOT", 3) == 0) return 0;
    return OLVEX_APPR_NO_EOT;
}

}  // namespace

// The spaces go in first and fill whatever the two texts leave free. Neither copy is bounded here:
// the serial may have at most kPosSerialLength characters, or the MAC text overwrites its end, and
// the MAC text must fit the rest of the block.
void BuildIdentBlock(uint8_t* block, const char* serial, const char* mac) {
    std::memset(block, ' ', kIdentBlockSize);
    std::memcpy(block, serial, std::strlen(serial));
    std::memcpy(block + kPosSerialLength, mac, std::strlen(mac));
}

int32_t CommunicateWith(ConversationBuffers& b, uint8_t* answer, int32_t* answerLen,
                        const char* host, uint16_t port, int32_t kind, const uint8_t* request,
                        int32_t length, uint32_t timeoutMs, uint32_t flags) {
    // Created before the first check, so every return below passes through its destructor.
    Conversation c(b);
    if (!ConversationArgsOk(answer, answerLen, host, request, length)) {
        LogLine(gApprovalLog, kLabel, " REQ LENGTH [%ld]", static_cast<long>(length));
        return OLVEX_E_INVALID_PARAMETER;
    }
    const TelegramView req{request, length};
    // A DSCAN request that gets no block here is logged as already carrying one.
    const bool insertBlock =
        gPosIdentity.enabled == 1 && kind == 5 && length >= 62 && req.Is(53, "DSCAN");
    LogRequest(b, kLabel, " REQ [", kind, request, length, !insertBlock && req.Is(53, "DSCAN"),
               flags);
    std::memcpy(b.send, request, static_cast<size_t>(length));
    // Set as soon as the copy exists, so that the early returns below wipe it.
    c.sendHeld = true;
    int32_t n = length;

    char mac[kMacTextMax + 1] = {};
    if (insertBlock) {
        if (gPosIdentity.serial[0] == '\0') return OLVEX_APPR_NO_SERIAL;
        if (!ReadMacAddress(mac) || std::strlen(mac) > kMacFieldSize) return OLVEX_APPR_NO_MAC;
        // At least one byte must lie at or behind the insertion point, so 454 bytes is the
        // shortest request that takes the block.
        if (length < kIdentBlockAt + 1) return OLVEX_APPR_DSCAN_SHORT;
    }
    // The final size is checked before a byte is moved, since the send buffer has no spare room:
    // 4000 bytes with block and CRC would make 4102 and are refused, while 3994 make exactly 4096
    // and pass.
    const int32_t grown = n + (insertBlock ? kIdentBlockSize : 0) + (Has(flags, OLVEX_FLAG_CRC) ? 2 : 0);
    if (grown > kTelegramMax) {
        LogLine(gApprovalLog, kLabel, " REQ LENGTH [%ld]", static_cast<long>(grown));
        return OLVEX_E_INVALID_PARAMETER;
    }
    if (insertBlock) {
        // Opens a gap of 100 bytes: what stood at 453 moves to 553. Source and destination
        // overlap, hence memmove.
        std::memmove(b.send + kIdentBlockAt + kIdentBlockSize, b.send + kIdentBlockAt,
                     static_cast<size_t>(n - kIdentBlockAt));
        BuildIdentBlock(b.send + kIdentBlockAt, gPosIdentity.serial, mac);
        n += kIdentBlockSize;
        // The prefix does not count its own four digits: a request of 500 bytes grows to 600 and
        // gets "0596".
        PutDigits(b.send, 4, n - 4);
        LogRequest(b, kLabel, " REQ DSCAN[", kind, b.send, n, true, flags);
    }
    // Comes last so that the CRC covers the inserted block and the new prefix. The prefix is not
    // raised for the two trailer bytes.
    if (Has(flags, OLVEX_FLAG_CRC)) {
        AppendCrc(b.send, &n);
    }

    int32_t r = -1;
    // The pause follows each failed attempt, the last one included, so three failures add 1500 ms
    // to the time spent connecting.
    for (int32_t attempt = 1; attempt <= kConnectAttempts; ++attempt) {
        r = SocketConnect(&c.socket, host, port, timeoutMs);
        LogLine(gApprovalLog, kLabel, kConnectLine, static_cast<int>(attempt), static_cast<int>(r));
        if (r == 0) break;
        Pause();
    }
    if (r != 0) {
        LogApprovalError(kLabel, r);
        return OLVEX_APPR_NO_CONNECTION;
    }
    // The two greeting flags are independent. With both set, the text ENQ must arrive first and
    // the single byte after it.
    if (Has(flags, OLVEX_FLAG_TEXT_HANDSHAKE) && !AwaitGreeting(gApprovalLog, c.socket, kLabel, "ENQ", 3))
        return OLVEX_APPR_RECV_FAILED;
    const uint8_t enq = kEnq;
    if (Has(flags, OLVEX_FLAG_WAIT_ENQ) && !AwaitGreeting(gApprovalLog, c.socket, kLabel, &enq, 1))
        return OLVEX_APPR_RECV_FAILED;

    std::memset(b.answer, 0, sizeof b.answer);
    // Set before the exchange, so that an answer that arrived in part is wiped when the exchange
    // fails.
    c.answerHeld = true;
    int32_t got = Has(flags, OLVEX_FLAG_PLAIN)
                      ? SendRecv(c.socket, b.send, n, b.answer, kTelegramMax)
                      : EncryptedExchange(c.socket, b.send, n, b.answer, kTelegramMax);
    // Negative codes pass through unchanged; 0 bytes count as a failed receive.
    if (got <= 0) return got < 0 ? got : OLVEX_APPR_RECV_FAILED;
    LogAnswer(b, kLabel, kind, got, flags);
    return Deliver(c, kLabel, got, answer, answerLen, flags);
}

int32_t Communicate(uint8_t* answer, int32_t* answerLen, const char* host, uint16_t port,
                    int32_t kind, const uint8_t* request, int32_t length, uint32_t timeoutMs,
                    uint32_t flags) {
    ConversationBuffers b;
    return CommunicateWith(b, answer, answerLen, host, port, kind, request, length, timeoutMs, flags);
}

// The flags matter only in Deliver, where they choose the handshake; framing and greeting do not
// depend on them.
int32_t CommunicateQMB(uint8_t* answer, int32_t* answerLen, const char* host, uint16_t port,
                       int32_t, const uint8_t* request, int32_t length, uint32_t timeoutMs,
                       uint32_t flags) {
    ConversationBuffers b;
    Conversation c(b);
    if (!ConversationArgsOk(answer, answerLen, host, request, length)) {
        LogLine(gApprovalLog, kLabelQmb, " REQ LENGTH [%ld]", static_cast<long>(length));
        return OLVEX_E_INVALID_PARAMETER;
    }
    // The host's layout is unknown here: logged as an opaque telegram, so
    // that card data never reach the file.
    LogRequest(b, kLabelQmb, " REQ [", 0, request, length, false, OLVEX_FLAG_RAW_LOG);
    std::memcpy(b.send, request, static_cast<size_t>(length));
    // Both are set at once because nothing between here and the exchange needs them apart.
    c.sendHeld = c.answerHeld = true;
    int32_t r = SocketConnect(&c.socket, host, port, timeoutMs);
    if (r != 0) {
        LogApprovalError(kLabelQmb, r);
        return OLVEX_APPR_NO_CONNECTION;
    }
    int32_t got = SendRecvQMB(c.socket, b.send, length, b.answer, kTelegramMax);
    if (got <= 0) return got < 0 ? got : OLVEX_APPR_RECV_FAILED;
    LogAnswer(b, kLabelQmb, 0, got, OLVEX_FLAG_RAW_LOG);
    return Deliver(c, kLabelQmb, got, answer, answerLen, flags);
}

}  // namespace ox

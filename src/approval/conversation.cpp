/*
 * Holds the steps that host conversations have in common, above all their cleanup. The destructor
 * closes the socket and wipes the buffers still marked as held, while Release wipes them early,
 * once the answer is handed out.
 */
#include "approval/conversation.h"

#include <cstring>

#include "approval/approval_log.h"
#include "core/frame.h"
#include "core/wipe.h"

namespace ox {

Conversation::~Conversation() {
    if (socket != kNoSocket) SocketClose(socket);
    if (sendHeld) Wipe3(b.send, sizeof b.send);
    if (answerHeld) Wipe3(b.answer, sizeof b.answer);
}

void Conversation::Release() {
    // Wipes both buffers whatever the flags say, then clears the flags so the destructor does not
    // repeat it. The socket stays open for the handshake.
    Wipe3(b.send, sizeof b.send);
    Wipe3(b.answer, sizeof b.answer);
    sendHeld = answerHeld = false;
}

void LogScratch(ConversationBuffers& b, const LogTarget& log, const char* label, const char* head,
                int32_t len) {
    LogTelegram(log, label, head, b.scratch, len);
    Wipe3(b.scratch, sizeof b.scratch);
}

bool AwaitGreeting(const LogTarget& log, Socket s, const char* label, const void* expected, int32_t n) {
    uint8_t got[3] = {};
    // A greeting longer than got is refused without reading from the socket.
    if (n <= static_cast<int32_t>(sizeof got) && SocketRecv(s, got, n) == n &&
        std::memcmp(got, expected, static_cast<size_t>(n)) == 0)
        return true;
    LogApprovalError(log, label, 0);
    return false;
}

void AppendCrc(uint8_t* buf, int32_t* n) {
    // Byte 0 stays outside the CRC. *n must be at least 1, or the count wraps to a huge size.
    uint16_t crc = Crc16(buf + 1, static_cast<size_t>(*n - 1));
    buf[(*n)++] = static_cast<uint8_t>(crc >> 8);
    buf[(*n)++] = static_cast<uint8_t>(crc & 0xFF);
}

bool ConversationArgsOk(const uint8_t* answer, const int32_t* answerLen, const char* host,
                        const uint8_t* request, int32_t length) {
    return answer != nullptr && answerLen != nullptr && host != nullptr && request != nullptr &&
           length > 0 && length <= kTelegramMax;
}

}  // namespace ox

// One conversation with the payment network host: log the request masked,
// insert the identification block and the CRC trailer, connect (three
// attempts), wait for ENQ, exchange in plain or encrypted framing, log the
// answer masked, hand it out, ACK/EOT, close.  Every buffer that held
// telegram bytes is wiped before the call returns.
#pragma once
#include <cstdint>

#include "approval/conversation.h"
#include "approval/telegram_view.h"

namespace ox {


constexpr int32_t kIdentBlockSize = 100;
constexpr int32_t kIdentBlockAt = 453;
constexpr int32_t kConnectAttempts = 3;
constexpr int32_t kConnectPauseMs = 500;

// answer: 4096 bytes; filled with *answerLen on 0, -7 and -8.
int32_t Communicate(uint8_t* answer, int32_t* answerLen, const char* host, uint16_t port,
                    int32_t kind, const uint8_t* request, int32_t length, uint32_t timeoutMs,
                    uint32_t flags);
// The same over caller-owned storage, which tests inspect afterwards.
int32_t CommunicateWith(ConversationBuffers& b, uint8_t* answer, int32_t* answerLen,
                        const char* host, uint16_t port, int32_t kind, const uint8_t* request,
                        int32_t length, uint32_t timeoutMs, uint32_t flags);

// The reduced twin for one customer's host: self-counting prefix, one
// connect attempt, no block, no CRC, no ENQ; the kind is ignored.
int32_t CommunicateQMB(uint8_t* answer, int32_t* answerLen, const char* host, uint16_t port,
                       int32_t kind, const uint8_t* request, int32_t length, uint32_t timeoutMs,
                       uint32_t flags);

// Builds the 100-byte block: serial, MAC text padded to 20, spaces.
void BuildIdentBlock(uint8_t* block, const char* serial, const char* mac);

}  // namespace ox

// Pieces every host conversation shares: the working storage that is wiped
// and the connection that is closed on every way out, the greeting wait,
// the CRC trailer and the argument check.
#pragma once
#include <cstdint>

#include "approval/telegram_view.h"
#include "core/log.h"
#include "core/tcp.h"

namespace ox {

// The conversation's working storage; all of it is wiped on every return.
struct ConversationBuffers {
    uint8_t send[kTelegramMax];
    uint8_t answer[kTelegramMax];
    uint8_t scratch[kTelegramMax];  // masked copies for the log
};

// A buffer is wiped once after it last held telegram bytes, not again.
struct Conversation {
    ConversationBuffers& b;
    Socket socket = kNoSocket;
    bool sendHeld = false;
    bool answerHeld = false;
    explicit Conversation(ConversationBuffers& buffers) : b(buffers) {}
    ~Conversation();
    Conversation(const Conversation&) = delete;
    Conversation& operator=(const Conversation&) = delete;
    // Wipes the send and answer buffers now (the answer was handed out).
    void Release();
};

// The masked copy lives in the scratch buffer only while it is written:
// logs it as one telegram line of len bytes, then wipes it.
void LogScratch(ConversationBuffers& b, const LogTarget& log, const char* label, const char* head,
                int32_t len);

// Reads n bytes that must be expected; false after one error line.
bool AwaitGreeting(const LogTarget& log, Socket s, const char* label, const void* expected, int32_t n);

// Appends the CRC-16/XMODEM of bytes 1 to the end, high byte first; the
// buffer must have room for 2 more bytes.
void AppendCrc(uint8_t* buf, int32_t* n);

// Non-null answer, length, host and request, and a length of 1 to 4096.
bool ConversationArgsOk(const uint8_t* answer, const int32_t* answerLen, const char* host,
                        const uint8_t* request, int32_t length);

}  // namespace ox

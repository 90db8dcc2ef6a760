// The general approval request: one conversation, and after an approval
// whose handshake failed (-8) the automatic cancellation.
#pragma once
#include <cstdint>

#include "approval/cancel.h"
#include "approval/telegram_view.h"

namespace ox {

// The request's working storage; wiped before the request returns.
struct RequestBuffers {
    uint8_t answer[kTelegramMax];
    uint8_t cxl[kTelegramMax];
};

// Below 100: seconds; otherwise milliseconds.
uint32_t RequestTimeoutMs(int32_t timeout);

// After Communicate gave -8 with the approval answer in b.answer: hands
// that answer to the caller, builds the cancellation (conditions from
// cond, bytes from base) and sends it.  The final result: -8 when no rule
// applies, else -100 - k.
int32_t CancelUnconfirmed(RequestBuffers& b, uint8_t* answer, int32_t answerLen, const char* host,
                          uint16_t port, int32_t kind, const TelegramView& cond,
                          const TelegramView& base, uint32_t timeoutMs, uint32_t flags,
                          CancelRules rules);

// The whole request: the answer length or a negative code.  answer: 4096
// bytes, always written in full (the answer followed by zero bytes) when
// anything is delivered.
int32_t RunRequest(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                   const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags);

}  // namespace ox

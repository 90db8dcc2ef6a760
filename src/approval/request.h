// The general approval request: one conversation, and after an approval
// whose handshake failed (-8) the automatic cancellation.
#pragma once
#include <cstdint>

#include "approval/cancel.h"
#include "approval/telegram_view.h"
#include "core/log.h"

namespace ox {

// The request's working storage; wiped before the request returns.
struct RequestBuffers {
    uint8_t answer[kTelegramMax];
    uint8_t cxl[kTelegramMax];
};

// Below 100: seconds; otherwise milliseconds.
uint32_t RequestTimeoutMs(int32_t timeout);

// One conversation as Communicate runs it; tests put a stub in its place.
using ConverseFn = int32_t (*)(uint8_t* answer, int32_t* answerLen, const char* host,
                               uint16_t port, int32_t kind, const uint8_t* request, int32_t length,
                               uint32_t timeoutMs, uint32_t flags);

// After Communicate gave -8 with the approval answer in b.answer: hands
// that answer to the caller, builds the cancellation (conditions from
// cond, bytes from base) and sends it.  The final result: -8 when no rule
// applies, else -100 - k.  *answerLen becomes the length of what b.answer
// then holds (the cancellation's answer, or 0 when none arrived).
int32_t CancelUnconfirmed(RequestBuffers& b, uint8_t* answer, int32_t* answerLen, const char* host,
                          uint16_t port, int32_t kind, const TelegramView& cond,
                          const TelegramView& base, uint32_t timeoutMs, uint32_t flags,
                          CancelRules rules, ConverseFn converse);

// The whole request: the answer length or a negative code.  answer: 4096
// bytes, always written in full (the answer followed by zero bytes) when
// anything is delivered.
int32_t RunRequest(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                   const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags);

// One approval run over the converted time-out.
using RunFn = int32_t (*)(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                          const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags);

// An approval export: the time-out rule, the entry line " I_N [host, port,
// kind, ms, flags]", argument checks (-87 for a null answer, host or
// request, a length below 1, a negative time-out or a port outside 0 to
// 65535), run, and " OUT [result]", in log under label.
int32_t ApprovalEntry(const LogTarget& log, const char* label, RunFn run, char* answer,
                      const char* host, int32_t port, int32_t kind, const char* request,
                      int32_t length, int32_t timeout, int32_t flags);

// The export: argument checks (-87), the time-out conversion, the entry and
// exit lines, RunRequest.
int32_t RequestEntry(char* answer, const char* host, int32_t port, int32_t kind,
                     const char* request, int32_t length, int32_t timeout, int32_t flags);

}  // namespace ox

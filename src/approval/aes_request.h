// Approvals with the AES host: its conversation, and the cancellation of a
// key-value telegram (kind 10) whose answer did not arrive.
#pragma once
#include <cstdint>

#include "approval/telegram_view.h"

namespace ox {

constexpr int32_t kAesCancelKind = 10;

// The AES host's conversation (log "olvexcomm.approvalaes"): every request
// and answer byte masked in the log (raw logging too), the CRC trailer
// with 0x10, one connect attempt, "ENQ" with 0x08; the plain exchange
// (SendRecvAES, the answer as received) with 0x01 or a first byte "N", else
// AesExchange; with 0x20000000 the answer is discarded (-5).  Results as
// CommunicateHost.
int32_t CommunicateAES(uint8_t* answer, int32_t* answerLen, const char* host, uint16_t port,
                       int32_t kind, const uint8_t* request, int32_t length, uint32_t timeoutMs,
                       uint32_t flags);

// The cancellation of a key-value telegram into cxl (4096 bytes): a copy
// with "S02=x1" made "S02=x2" ("x3" made "x4") and "S38= " made "S38=R".
// Its length, or 0 when no cancellation applies ("S02=C1", another value,
// or either key missing).
int32_t BuildAesCancellation(uint8_t* cxl, const TelegramView& req);

using AesConverseFn = int32_t (*)(uint8_t* answer, int32_t* answerLen, const char* host,
                                  uint16_t port, int32_t kind, const uint8_t* request,
                                  int32_t length, uint32_t timeoutMs, uint32_t flags);

// The request: the answer length; after -5 without 0x04 for kind 10 the
// cancellation's outcome (-100 answered, its answer in answer; 0 unanswered
// too, nothing in answer; -100 + its code otherwise); else the code.
// converse: CommunicateAES, or a test's stand-in.
int32_t RunRequestAES(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                      const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags,
                      AesConverseFn converse);

// The export: argument checks (-87), the time-out rule, entry and exit lines.
int32_t RequestAESEntry(char* answer, const char* host, int32_t port, int32_t kind,
                        const char* request, int32_t length, int32_t timeout, int32_t flags);

}  // namespace ox

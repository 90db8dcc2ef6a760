// The card-block request: the reader's encrypted card block merged into the
// POS's telegram, one conversation, the cancellation subset, and the chip
// issuer data cut out of the answer.  And the front for one POS vendor that
// chooses between it and the plain request.
#pragma once
#include <cstdint>

#include "approval/request.h"

namespace ox {

// issuer: receives the issuer data as hexadecimal text (no NUL), up to
// 2 * kIssuerDataMax characters.  The time-out is in milliseconds.
int32_t RunRequestEnc(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                      const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags,
                      const char* cardBlock, char* issuer, ConverseFn converse);

// The exports' bodies: checks, entry and exit lines.
int32_t RequestEncEntry(char* answer, const char* host, int32_t port, int32_t kind,
                        const char* request, int32_t length, int32_t timeout, int32_t flags,
                        const char* cardBlock, char* issuer);
int32_t RequestEncZtposEntry(char* answer, const char* host, int32_t port, int32_t kind,
                             const char* request, int32_t length, int32_t timeout, int32_t flags,
                             const char* cardBlock, char* issuer);

}  // namespace ox

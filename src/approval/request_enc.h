// The approval request with the card reader's encrypted card block: the
// block's fields are merged into a working copy of the telegram, the copy
// goes through Communicate (with the automatic cancellation of kinds 5 and
// 6), and the chip issuer data are cut out of the answer for the reader.
#pragma once
#include <cstdint>

#include "approval/card_block.h"
#include "approval/request.h"

namespace ox {

// Working storage; wiped on every way out.
struct RequestEncBuffers {
    uint8_t telegram[kTelegramMax];
    uint8_t rebuild[kTelegramMax];
    uint8_t block[kCardBlockMax];
    RequestBuffers request;  // the answer and the cancellation
};

// answer: 4096 bytes, written in full when an answer is delivered.  The card
// block and the issuer-data buffer are used for kinds 5 and 6 only; the
// issuer data are written as text without a NUL.  timeoutMs is taken as it
// is.  Returns the answer length or a negative code; label names the log.
int32_t RunRequestEnc(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                      const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags,
                      const char* cardBlock, char* issuerData);
// The same over caller-owned storage, which tests inspect afterwards.
int32_t RunRequestEncWith(RequestEncBuffers& b, uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                          const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags,
                          const char* cardBlock, char* issuerData);

}  // namespace ox

// Approvals with the payment-gateway host: plain, or in the RSA-and-SEED
// envelope with four-digit lengths (EncryptedExchangePG).
#pragma once
#include <cstdint>

namespace ox {

// Results of RequestPG that its header lists.
constexpr int32_t kPgBadSelector = -99;
constexpr int32_t kPgSelectorAt = 4;

// The gateway's conversation (log "olvexcomm.approvalpg"): kind 0 logs
// with request bytes 387-406 and answer bytes 305-344 masked, any other
// kind wholly masked, raw logging or not; CRC with 0x10; one connect attempt; "ENQ" with 0x08; the
// plain exchange with 0x01 or a first byte "0", else the envelope.
// Results as CommunicateHost.
int32_t CommunicatePG(uint8_t* answer, int32_t* answerLen, const char* host, uint16_t port,
                      int32_t kind, const uint8_t* request, int32_t length, uint32_t timeoutMs,
                      uint32_t flags);

// Request byte 4 selects the framing ("0" plain, "2" envelope; -99 for
// anything else and for a request of fewer than 5 bytes, nothing sent);
// bytes 4 to the end go to CommunicatePG.  The answer length or the code.
int32_t RunRequestPG(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                     const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags);

int32_t RequestPGEntry(char* answer, const char* host, int32_t port, int32_t kind,
                       const char* request, int32_t length, int32_t timeout, int32_t flags);

}  // namespace ox

// The conversation of the hosts with envelopes of their own (AES, payment
// gateway): as Communicate, but one connect attempt, no identification
// block, no byte ENQ and no ACK/EOT handshake, each host in its own log.
#pragma once
#include <cstdint>

#include "approval/conversation.h"
#include "approval/exchange.h"
#include "core/log.h"

namespace ox {

// What tells one host's conversation from the other's.
struct HostRoute {
    const LogTarget& log;
    const char* label;
    // Masks the copy in scratch (the telegram already copied there) for
    // the log; raw: the raw-logging flag.
    void (*maskRequest)(uint8_t* scratch, int32_t kind, int32_t length, bool raw);
    void (*maskAnswer)(uint8_t* scratch, int32_t kind, int32_t length, bool raw);
    // True when the telegram goes out in the host's plain framing.
    bool (*plain)(const uint8_t* request, uint32_t flags);
    ExchangeFn plainExchange;
    ExchangeFn envelopeExchange;
    // Flag 0x20000000 makes the conversation discard the answer: -5.
    bool discardOnIgnoreEot;
};

// 0 with the answer in answer (4096 bytes) and *answerLen; -3 no
// connection; -5 no "ENQ" (flag 0x08), no answer, or the answer discarded;
// -87 bad arguments or a request that with the CRC trailer would pass 4096
// bytes (nothing sent); else the exchange's negative result.
int32_t CommunicateHost(const HostRoute& route, uint8_t* answer, int32_t* answerLen, const char* host,
                        uint16_t port, int32_t kind, const uint8_t* request, int32_t length,
                        uint32_t timeoutMs, uint32_t flags);

// Masks bytes [from, from + count) of a copy of length bytes, where they lie.
void MaskRange(uint8_t* scratch, int32_t length, int32_t from, int32_t count);

}  // namespace ox

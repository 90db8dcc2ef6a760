// Approval exports for two retail customers' hosts: the self-counting
// conversation (RequestQMB) and the secure session (RequestVELK).
#pragma once
#include <cstdint>

namespace ox {

// The identifier of the secure session: request bytes 14-23.
constexpr int32_t kVelkIdAt = 14;
constexpr int32_t kVelkIdSize = 10;

// CommunicateQMB into a buffer of its own; the answer length, or its code
// (on -7 and -8 nothing is handed out).
int32_t RunRequestQMB(uint8_t* answer, const char* host, uint16_t port, int32_t kind,
                      const uint8_t* request, int32_t length, uint32_t timeoutMs, uint32_t flags);
int32_t RequestQMBEntry(char* answer, const char* host, int32_t port, int32_t kind,
                        const char* request, int32_t length, int32_t timeout, int32_t flags);

// The secure session's result; -87 (nothing sent) for a null argument, a
// port outside 0 to 65535 or a request too short to hold the identifier.
int32_t RequestVELKEntry(char* answer, const char* host, int32_t port, int32_t kind,
                         const char* request, int32_t length, int32_t timeout, int32_t flags);

}  // namespace ox

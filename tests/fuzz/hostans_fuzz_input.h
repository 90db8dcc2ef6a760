// The layout of one input of the host answer fuzz target, shared with its
// seed maker.  Byte 0: the host (0 the network host's envelope, 1 the
// payment gateway's, 2 the AES host's, 3 the secure session; byte % 4).
// Byte 1: the mode (below).  Byte 2: the telegram kind whose log masking
// the answer goes through.  Byte 3: a position or a small capacity.  The
// rest is the payload: in sealed mode the plain answer, which the target
// seals under throw-away keys as the host would (for the AES host its
// first six bytes are the host's seed), so that the search reaches what
// lies behind the cipher; otherwise the answer's bytes as they came.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace olvexfuzz {

enum HostKind : uint8_t { kHostNetwork = 0, kHostPg = 1, kHostAes = 2, kHostSession = 3 };

constexpr uint8_t kAnsSealed = 1;      // seal the payload
constexpr uint8_t kAnsFlipLast = 2;    // then flip the last byte of the answer
constexpr uint8_t kAnsCapMask = 0x0C;  // 0: 4096, 4: the payload's size, 8: one less, 12: byte 3
constexpr uint8_t kAnsSpaceFill = 0x10;  // AES: fill the last block with spaces, not zero bytes
constexpr uint8_t kAnsFlipAt = 0x20;   // then flip the byte at byte 3 (times 16)
constexpr uint8_t kAnsRawLog = 0x40;   // the log copy under raw logging

struct AnswerInput {
    HostKind host = kHostNetwork;
    uint8_t mode = 0, kind = 0, at = 0;
    std::string payload;
};

inline AnswerInput ParseAnswer(const uint8_t* p, size_t n) {
    AnswerInput in;
    if (n < 4) return in;
    in.host = static_cast<HostKind>(p[0] % 4);
    in.mode = p[1];
    in.kind = p[2];
    in.at = p[3];
    in.payload.assign(reinterpret_cast<const char*>(p + 4), n - 4);
    return in;
}

inline std::string EncodeAnswer(const AnswerInput& in) {
    return std::string{static_cast<char>(in.host), static_cast<char>(in.mode), static_cast<char>(in.kind),
                       static_cast<char>(in.at)} +
           in.payload;
}

}  // namespace olvexfuzz

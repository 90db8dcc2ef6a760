// Log lines of the CAT families that carry the bytes of the line.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/log.h"

namespace ox::cat {

// One line: head, the bytes, then ", count]" (withCount) or "]".  Card
// data must not reach the log: from the first STX on (telegrams, CAT
// frames, or the first part of one, also behind a DLE prefix) the bytes
// are written masked by the approval log's rule for an opaque telegram
// kind, every byte a '*'; handshake texts, printer commands and pen frames
// stay readable.
void LogBytes(const LogTarget& t, const char* label, const char* head, const uint8_t* p, size_t n,
              bool withCount);

}  // namespace ox::cat

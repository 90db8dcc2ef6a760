// The chip issuer data cut out of an approval answer, as hexadecimal text
// for the card reader's second step.
#pragma once
#include <cstdint>

namespace ox {

// The most issuer data an answer can carry: kind 5, a 4096-byte answer
// with the data from offset 460.
constexpr int32_t kIssuerDataMax = 4096 - 460;

// Kind 6 (answer bytes 6-7 "IC"): the three fields after the field at 82;
// kind 5: the counted run at 456-459.  Writes their upper-case hex into out
// (no NUL), removes them from the answer and rewrites its length prefix.
// A length byte that is negative or a count that leads past the answer
// cuts nothing.  Returns the answer's new length.
int32_t CutIssuerData(uint8_t* answer, int32_t length, int32_t kind, char* out, const char* label);

}  // namespace ox

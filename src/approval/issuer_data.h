// The chip issuer data of a host answer, cut out for the card reader's
// second-generation step.
#pragma once
#include <cstdint>

#include "approval/field.h"
#include "olvexcomm.h"

namespace ox {

// Largest issuer data as text: a kind-5 answer of 4096 bytes carries at most
// 4096 - 460 bytes of it after its four-digit length at 456.
constexpr int32_t kIssuerDataTextMax = OLVEX_ISSUER_DATA_TEXT_MAX;
static_assert(kIssuerDataTextMax == 2 * (kTelegramMax - 460), "issuer data text size");

enum class IssuerCut { kNone, kCut, kOutOfAnswer };

// Kind 6 (entry mode "IC" at 6-7): the three fields after the field at 82.
// Kind 5 (at least 460 bytes): the L bytes after the four digits L at 456.
// Writes them as upper-case hexadecimal to out (no NUL; *textLength gets
// the count), removes them (with the kind-5 digits) from the answer and
// rewrites its length prefix.  kOutOfAnswer, with nothing changed, when the
// lengths read do not lie inside the answer.
IssuerCut CutIssuerData(int32_t kind, FieldTelegram& answer, char* out, int32_t* textLength);

}  // namespace ox

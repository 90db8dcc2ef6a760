// Lines of the approval log ("olvexcomm.approval").
#pragma once
#include <cstdint>

namespace ox {

// One line in three pieces: head (e.g. " REQ ["), the bytes as they are,
// then ", <count>]" and the line end.
void LogTelegram(const char* label, const char* head, const uint8_t* bytes, int32_t count);
// " ERR [%05d: %s]" for the negated error err.
void LogApprovalError(const char* label, int32_t err);

}  // namespace ox

// Lines of the approval logs ("olvexcomm.approval" and the modules of the
// other hosts' conversations).
#pragma once
#include <cstdint>

#include "core/log.h"

namespace ox {

// One line in three pieces: head (e.g. " REQ ["), the bytes as they are,
// then ", <count>]" and the line end.
void LogTelegram(const LogTarget& t, const char* label, const char* head, const uint8_t* bytes,
                 int32_t count);
// " ERR [%05d: %s]" for the negated error err.
void LogApprovalError(const LogTarget& t, const char* label, int32_t err);

// The same in "olvexcomm.approval".
inline void LogTelegram(const char* label, const char* head, const uint8_t* bytes, int32_t count) {
    LogTelegram(gApprovalLog, label, head, bytes, count);
}
inline void LogApprovalError(const char* label, int32_t err) {
    LogApprovalError(gApprovalLog, label, err);
}

}  // namespace ox

/*
 * Writes log lines in pieces: LogTelegram's three calls must stay in this order, since the first
 * opens the line and the last ends it.
 */
#include "approval/approval_log.h"

namespace ox {

void LogTelegram(const LogTarget& t, const char* label, const char* head, const uint8_t* bytes,
                 int32_t count) {
    LogPrint(t.folder, t.module, 1, label, 0, "%s", head);
    LogWrite(t.folder, t.module, 0, "", 0, bytes, count);
    LogPrint(t.folder, t.module, 0, "", 1, ", %ld]", static_cast<long>(count));
}

void LogApprovalError(const LogTarget& t, const char* label, int32_t err) {
    LogSysError(t.folder, t.module, 1, label, 1, err);
}

}  // namespace ox

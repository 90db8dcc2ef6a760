#include "approval/approval_log.h"

#include "core/log.h"

namespace ox {

void LogTelegram(const char* label, const char* head, const uint8_t* bytes, int32_t count) {
    const LogTarget& t = gApprovalLog;
    LogPrint(t.folder, t.module, 1, label, 0, "%s", head);
    LogWrite(t.folder, t.module, 0, "", 0, bytes, count);
    LogPrint(t.folder, t.module, 0, "", 1, ", %ld]", static_cast<long>(count));
}

void LogApprovalError(const char* label, int32_t err) {
    LogSysError(gApprovalLog.folder, gApprovalLog.module, 1, label, 1, err);
}

}  // namespace ox

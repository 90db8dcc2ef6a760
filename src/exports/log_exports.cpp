// Log level and per-family log folders.  These set-up exports do not log.
#include "core/log.h"
#include "olvexcomm.h"

using namespace ox;

namespace {
// Each LogPath export changes the folder inside one family's log target, and the matching
// LogDeletion export reads the folder from that same target. The order of calls therefore matters:
// a deletion works in the folder that is set at the time.
int32_t SetFolder(LogTarget& t, const char* folder) {
    SetLogFolder(t, folder);  // a null or over-long text leaves the folder as it was
    return 0;
}
// Once ReaderLogPath has moved the reader log from one folder to another, ReaderLogDeletion works
// in the new one and leaves the old folder alone.
int32_t DeleteIn(const LogTarget& t, int32_t days) {
    LogDeleteOld(t.folder, days);
    return 0;
}
}  // namespace

extern "C" {

// Returns the level as given, not one read back from the log.
int32_t OLVEX_CALL Logging(int32_t level) {
    SetLogLevel(level);
    return level;
}

// Works in kDefaultLogFolder, whatever folders the LogPath exports have set for the families.
int32_t OLVEX_CALL LogDeletion(int32_t days) {
    LogDeleteOld(kDefaultLogFolder, days);
    return 0;
}

int32_t OLVEX_CALL ReaderLogPath(const char* folder) { return SetFolder(gReaderLog, folder); }
int32_t OLVEX_CALL ReaderLogDeletion(int32_t days) { return DeleteIn(gReaderLog, days); }
int32_t OLVEX_CALL PadLogPath(const char* folder) { return SetFolder(gPadLog, folder); }
int32_t OLVEX_CALL PadLogDeletion(int32_t days) { return DeleteIn(gPadLog, days); }
int32_t OLVEX_CALL CATLogPath(const char* folder) { return SetFolder(gCatLog, folder); }
int32_t OLVEX_CALL CATLogDeletion(int32_t days) { return DeleteIn(gCatLog, days); }
int32_t OLVEX_CALL QRLogPath(const char* folder) { return SetFolder(gQrLog, folder); }
int32_t OLVEX_CALL QRLogDeletion(int32_t days) { return DeleteIn(gQrLog, days); }
int32_t OLVEX_CALL SPDCATLogPath(const char* folder) { return SetFolder(gSpdcatLog, folder); }
int32_t OLVEX_CALL SPDCATLogDeletion(int32_t days) { return DeleteIn(gSpdcatLog, days); }
int32_t OLVEX_CALL NFCReaderLogPath(const char* folder) { return SetFolder(gNfcReaderLog, folder); }
int32_t OLVEX_CALL NFCReaderLogDeletion(int32_t days) { return DeleteIn(gNfcReaderLog, days); }
int32_t OLVEX_CALL CATEmulatorLogPath(const char* folder) { return SetFolder(gCatEmulatorLog, folder); }
int32_t OLVEX_CALL CATEmulatorLogDeletion(int32_t days) { return DeleteIn(gCatEmulatorLog, days); }

}  // extern "C"

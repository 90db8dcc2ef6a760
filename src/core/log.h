// Daily log files, one series per module.  Logging never fails its caller:
// every problem (folder, file, write) is silently ignored.
#pragma once
#include <cstdarg>
#include <cstdint>

namespace ox {

constexpr int kLogPathMax = 260;

// A module's log identity: its folder (changed by the family's ...LogPath
// export) and its fixed file prefix.
struct LogTarget {
    char folder[kLogPathMax];
    char module[kLogPathMax];
};

extern LogTarget gApprovalLog;
extern LogTarget gApprovalAesLog;
extern LogTarget gApprovalPgLog;
extern LogTarget gCatLog;
extern LogTarget gCatEmulatorLog;
extern LogTarget gNfcReaderLog;
extern LogTarget gPadLog;
extern LogTarget gQrLog;
extern LogTarget gReaderLog;
extern LogTarget gSpdcatLog;
// The utilities log only what stops them (a missing key file value).
extern LogTarget gUtilityLog;

// The default folder, ".\olvexcomm" (POSIX: "./olvexcomm").
extern const char kDefaultLogFolder[];

int32_t LogLevel();
void SetLogLevel(int32_t level);

// Replaces a target's folder.  A text of kLogPathMax characters or more is
// refused (false) and the folder is left as it was.
bool SetLogFolder(LogTarget& target, const char* folder);

// Appends one piece to the module's file of the day.  Flags act only when 1.
void LogWrite(const char* folder, const char* module, int header, const char* label, int lineEnd,
              const void* bytes, int32_t length);
void LogPrint(const char* folder, const char* module, int header, const char* label, int lineEnd,
              const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 6, 7)))
#endif
    ;
void LogPrintV(const char* folder, const char* module, int header, const char* label, int lineEnd,
               const char* format, va_list args);
// " ERR [%05d: %s]" with -err and the system's text for it.
void LogSysError(const char* folder, const char* module, int header, const char* label, int lineEnd,
                 int32_t err);
// Deletes the dated files of the folder older than days: 0, or the negated
// C-runtime error number when the folder cannot be listed.
int32_t LogDeleteOld(const char* folder, int32_t days);

// Shorthands over a target, as every export and thread traces itself.
void LogLine(const LogTarget& t, const char* label, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;
void LogIn(const LogTarget& t, const char* label);
void LogOut(const LogTarget& t, const char* label, int32_t result);
// One line carrying raw bytes in three pieces: header, label and the
// formatted prefix; the bytes unchanged; "]" and CR LF.
void LogRaw(const LogTarget& t, const char* label, const void* bytes, int32_t length,
            const char* prefixFormat, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 5, 6)))
#endif
    ;

}  // namespace ox

/*
 * Appends log text to one file per module and day, opening and closing the file for each piece.
 * The formatting helpers all end in LogPrintV, which fills a fixed buffer and passes it to
 * LogWrite; raw bytes go to LogWrite directly. A process-wide level of 0 or below turns writing
 * off. LogDeleteOld depends on the date suffix that LogWrite puts in the file names.
 */
#include "core/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>

#include "core/local_time.h"
#include "olvexcomm_version.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/fs.h"

namespace ox {

namespace {
constexpr int kFormatMax = 4096;
int32_t gLogLevel = 1;

// Creates the folder level by level.  A separator at the start or after a
// drive colon names no directory of its own.
void MakeFolders(const char* folder) {
    char path[kLogPathMax + 1];
    // The added separator makes the loop create the last level too: with '/' as separator, "/a/b"
    // becomes "/a/b/", which makes "/a" and then "/a/b".
    int n = std::snprintf(path, sizeof path, "%s%c", folder, platform::kPathSep);
    if (n < 0 || n >= static_cast<int>(sizeof path)) return;
    for (int i = 0; i < n; ++i) {
        if (path[i] != platform::kPathSep) continue;
        if (i == 0 || path[i - 1] == ':') continue;
        path[i] = '\0';
        platform::MakeDir(path);
        path[i] = platform::kPathSep;
    }
}
}  // namespace

int32_t LogLevel() { return gLogLevel; }
void SetLogLevel(int32_t level) { gLogLevel = level; }

bool SetLogFolder(LogTarget& target, const char* folder) {
    if (folder == nullptr) return false;
    size_t n = std::strlen(folder);
    // A folder that does not fit with its NUL is refused, and the target keeps the one it had.
    if (n >= sizeof target.folder) return false;
    std::memcpy(target.folder, folder, n + 1);
    return true;
}

namespace {
// One writer at a time in the process: the C library's append is a seek and
// a write (not one step on every platform), and a raw line is three writes.
// Never destroyed: receive threads may still log while the process ends.
std::recursive_mutex& LogLock() {
    // Recursive because LogRaw holds the lock while its calls into LogWrite take it again.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}
}  // namespace

void LogWrite(const char* folder, const char* module, int header, const char* label, int lineEnd,
              const void* bytes, int32_t length) {
    // An empty piece writes nothing at all, not even its header, label or line end.
    if (gLogLevel <= 0 || length <= 0 || folder == nullptr || module == nullptr) return;
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    if (!platform::PathExists(folder)) MakeFolders(folder);

    // The day is taken anew for each write, so the first piece after midnight goes to a new file.
    std::tm day{};
    if (!platform::LocalTimeOf(std::time(nullptr), &day)) return;
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &day);
    char path[kLogPathMax];
    int n = std::snprintf(path, sizeof path, "%s%c%s.%s", folder, platform::kPathSep, module, date);
    if (n < 0 || n >= static_cast<int>(sizeof path)) return;  // too long: not written

    // Binary mode keeps raw bytes and the explicit CR LF free of newline translation.
    std::FILE* f = std::fopen(path, "a+b");
    if (f == nullptr) return;
    if (header == 1) {
        LocalTime t = LocalNow();
        std::fprintf(f, "[%04d-%02d-%02d %02d:%02d:%02d:%03d][%05u][v%s]", t.year, t.month, t.day,
                     t.hour, t.minute, t.second, t.millisecond, platform::ProcessId(),
                     OLVEXCOMM_VERSION_STRING);
    }
    if (label != nullptr && label[0] != '\0') std::fprintf(f, "[%-*s]", 25, label);
    std::fwrite(bytes, 1, static_cast<size_t>(length), f);
    if (lineEnd == 1) std::fwrite("\r\n", 1, 2, f);
    std::fflush(f);
    std::fclose(f);
}

void LogPrintV(const char* folder, const char* module, int header, const char* label, int lineEnd,
               const char* format, va_list args) {
    if (gLogLevel <= 0 || format == nullptr) return;
    char text[kFormatMax] = {};
    // n is the length the full text would have had, not what was stored: 5000 characters return
    // 5000, and 4095 are logged.
    int n = std::vsnprintf(text, sizeof text, format, args);
    if (n <= 0) return;
    if (n > kFormatMax - 1) n = kFormatMax - 1;  // cut, never overrun
    LogWrite(folder, module, header, label, lineEnd, text, n);
}

void LogPrint(const char* folder, const char* module, int header, const char* label, int lineEnd,
              const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogPrintV(folder, module, header, label, lineEnd, format, args);
    va_end(args);
}

void LogSysError(const char* folder, const char* module, int header, const char* label, int lineEnd,
                 int32_t err) {
    if (gLogLevel <= 0) return;
    char text[512];
    // Errors arrive negated: -5 is looked up as 5 and printed as 00005.
    if (!platform::SystemMessageText(-err, text, sizeof text))
        std::snprintf(text, sizeof text, "Unknown error %ld", static_cast<long>(-err));
    LogPrint(folder, module, header, label, lineEnd, " ERR [%05ld: %s]", static_cast<long>(-err), text);
}

namespace {
struct DeleteScan {
    const char* folder;
    int32_t days;
    std::time_t now;
};

void ConsiderForDeletion(const char* name, void* ctx) {
    const DeleteScan& scan = *static_cast<const DeleteScan*>(ctx);
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr) return;
    const char* suffix = dot + 1;
    // Only names ending in a dot and eight characters are candidates; a suffix, month-day or day
    // part that reads as 0 leaves the file alone.
    if (std::strlen(suffix) != 8) return;
    long whole = std::atol(suffix);
    if (whole == 0) return;
    // The later parts are read from inside the same suffix: one ending in 0405 gives mmdd 405 and
    // dd 5, hence tm_mon 3 and day 5.
    long mmdd = std::atol(suffix + 4);
    if (mmdd == 0) return;
    long dd = std::atol(suffix + 6);
    if (dd == 0) return;

    std::tm tm{};
    tm.tm_year = static_cast<int>(whole / 10000) - 1900;
    tm.tm_mon = static_cast<int>(mmdd / 100) - 1;
    tm.tm_mday = static_cast<int>(dd);
    tm.tm_isdst = 0;
    std::time_t then = std::mktime(&tm);
    // If the date cannot be converted, the age stays 0 and the file is kept for any days value of
    // 0 or more.
    double age = 0.0;
    if (scan.now >= 0 && then >= 0) age = static_cast<double>(scan.now - then) / 86400.0;
    // The age runs from the start of the file's day and keeps its fraction. With days at 7, a file
    // dated seven days back is about 7.5 days old at noon and is removed.
    if (!(static_cast<double>(scan.days) < age)) return;

    char path[kLogPathMax];
    int n = std::snprintf(path, sizeof path, "%s%c%s", scan.folder, platform::kPathSep, name);
    if (n < 0 || n >= static_cast<int>(sizeof path)) return;
    platform::RemoveFile(path);
}
}  // namespace

int32_t LogDeleteOld(const char* folder, int32_t days) {
    if (folder == nullptr) return -22;  // EINVAL
    // One clock reading serves the whole listing, so each name is judged against the same instant.
    DeleteScan scan{folder, days, std::time(nullptr)};
    return platform::ListDir(folder, ConsiderForDeletion, &scan);
}

void LogLine(const LogTarget& t, const char* label, const char* format, ...) {
    va_list args;
    va_start(args, format);
    LogPrintV(t.folder, t.module, 1, label, 1, format, args);
    va_end(args);
}

void LogIn(const LogTarget& t, const char* label) { LogPrint(t.folder, t.module, 1, label, 1, " IN"); }

void LogOut(const LogTarget& t, const char* label, int32_t result) {
    LogPrint(t.folder, t.module, 1, label, 1, " OUT[%ld]", static_cast<long>(result));
}

void LogRaw(const LogTarget& t, const char* label, const void* bytes, int32_t length,
            const char* prefixFormat, ...) {
    // Held across all three writes so that no other thread's text lands inside the line. The
    // prefix is expected to open the bracket that the last piece closes.
    std::lock_guard<std::recursive_mutex> hold(LogLock());
    va_list args;
    va_start(args, prefixFormat);
    LogPrintV(t.folder, t.module, 1, label, 0, prefixFormat, args);
    va_end(args);
    LogWrite(t.folder, t.module, 0, "", 0, bytes, length);
    LogPrint(t.folder, t.module, 0, "", 1, "]");
}

}  // namespace ox

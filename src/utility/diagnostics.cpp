/*
 * Builds a set-up report line by line in a string and copies as much of it as fits to the caller.
 * Each section that cannot be read gets a line saying so instead of ending the report, so the text
 * reaches its last section even without a key file or a port list.
 */
#include "utility/diagnostics.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "core/log.h"
#include "crypto/key_sections.h"
#include "crypto/keys.h"
#include "olvexcomm_version.h"
#include "platform/serial_ports.h"

namespace ox {

namespace {
// Formats one line into a fixed buffer. A longer one is cut at 1199 characters, but the CR LF is
// added afterwards and so is never lost.
void Line(std::string* text, const char* format, ...) {
    char buf[1200];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    *text += buf;
    *text += "\r\n";
}

// The report lists the logs in this order.
const LogTarget* const kTargets[] = {&gReaderLog, &gNfcReaderLog, &gPadLog,       &gCatLog,
                                     &gCatEmulatorLog, &gSpdcatLog, &gQrLog,     &gApprovalLog,
                                     &gApprovalAesLog, &gApprovalPgLog};
}  // namespace

size_t DiagnosticsText(char* out, size_t cap) {
    std::string text;
#if defined(_WIN32)
    Line(&text, "olvexcomm: %s (32-bit Windows DLL)", OLVEXCOMM_VERSION_STRING);
#else
    Line(&text, "olvexcomm: %s (POSIX shared library)", OLVEXCOMM_VERSION_STRING);
#endif
    char path[1024];
    if (!KeyFilePath(path, sizeof path)) {
        Line(&text, "key file: no path (OLVEXCOMM_KEYS or the library folder)");
    } else {
        char sections[512];
        if (KeyFileSections(path, sections, sizeof sections)) {
            Line(&text, "key file: %s", path);
            Line(&text, "key file sections: %s", sections[0] != '\0' ? sections : "(none)");
        } else {
            Line(&text, "key file: %s (cannot be opened)", path);
        }
    }
    Line(&text, "log level: %d (%s)", static_cast<int>(LogLevel()), LogLevel() > 0 ? "on" : "off");
    for (const LogTarget* t : kTargets) Line(&text, "log %s: %s", t->module, t->folder);
    std::vector<std::string> ports;
    std::string list;
    if (platform::ListSerialPorts(&ports)) {
        for (const std::string& p : ports) list += (list.empty() ? "" : " ") + p;
        Line(&text, "serial ports: %s", list.empty() ? "(none)" : list.c_str());
    } else {
        Line(&text, "serial ports: (the system's list cannot be read)");
    }
    // With cap 0 nothing is written, so a caller can ask for the length first. A text of 700 bytes
    // with cap 100 gives 99 bytes and a NUL, and returns 700.
    if (cap > 0) {
        size_t n = text.size() < cap - 1 ? text.size() : cap - 1;
        text.copy(out, n);
        out[n] = '\0';
    }
    return text.size();
}

}  // namespace ox

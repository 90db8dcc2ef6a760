/*
 * Tries the listed serial ports one after another until a probe reports an answer. The probe is
 * given only the year text, so the candidate port and baud reach it through the family's shared
 * variables, which have to be stored before each call.
 */
#include "core/port_search.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "core/local_time.h"
#include "platform/serial_ports.h"

namespace ox {

// The first three characters are skipped unchecked. "COM12" has length 5, so the loop reads '1'
// then '2' and gives 12. The length limit of 6 keeps the result at 999 or less, and "COM0" gives
// 0, which the caller skips like a refused name.
int32_t ListedPortNumber(const char* name) {
    size_t n = std::strlen(name);
    if (n < 4 || n > 6) return 0;
    int32_t port = 0;
    for (size_t i = 3; i < n; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
        port = port * 10 + (name[i] - '0');
    }
    return port;
}

int32_t SearchSerialPort(DeviceFamilyState& f, const char* label, uint32_t baud, bool logBaud,
                         PortProbe probe) {
    if (logBaud) {
        LogLine(f.log, label, " I_N [%d]", static_cast<int>(baud));
    } else {
        LogIn(f.log, label);
    }
    int32_t result = kSearchNotFound;
    std::vector<std::string> names;
    if (platform::ListSerialPorts(&names)) {
        LocalTime t = LocalNow();
        // The remainder of a negative year is negative in C++; adding 100 keeps y within 0 to 99,
        // so both characters are digits.
        const int y = (t.year % 100 + 100) % 100;
        const char year2[3] = {static_cast<char>('0' + y / 10), static_cast<char>('0' + y % 10), 0};
        for (const std::string& name : names) {
            int32_t port = ListedPortNumber(name.c_str());
            if (port == 0) continue;
            f.port.store(port);
            f.baud.store(baud);
            if (probe(year2)) {
                result = port;
                break;
            }
        }
    }
    LogLine(f.log, label, " OUT");
    return result;
}

}  // namespace ox

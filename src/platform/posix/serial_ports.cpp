/*
 * Lists ports by scanning the environment, without opening a device. The set sorts the numbers and
 * merges doubles such as 3 and 03.
 */
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/serial_ports.h"

extern char** environ;

namespace ox::platform {

bool ListSerialPorts(std::vector<std::string>* names) {
    // Port n exists for the library when OLVEXCOMM_COM<n> names its device.
    static const char kPrefix[] = "OLVEXCOMM_COM";
    const size_t prefixLen = sizeof kPrefix - 1;
    std::set<long> ports;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const char* v = *e;
        if (std::strncmp(v, kPrefix, prefixLen) != 0) continue;
        const char* digits = v + prefixLen;
        const char* p = digits;
        while (std::isdigit(static_cast<unsigned char>(*p))) ++p;
        // The digits must run up to the equals sign, so a name ending in 3X is skipped. Nine
        // digits at most keep strtol within a 32-bit long.
        if (p == digits || *p != '=' || p - digits > 9) continue;
        ports.insert(std::strtol(digits, nullptr, 10));
    }
    names->clear();
    for (long n : ports) names->push_back("COM" + std::to_string(n));
    return true;
}

}  // namespace ox::platform

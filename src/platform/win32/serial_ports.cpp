/*
 * Lists serial ports from the registry's SERIALCOMM map, taking the data of each string value as a
 * port name. If the key cannot be opened the list is empty and the result false; once it is open
 * the result is true, however the enumeration ends.
 */
#include <windows.h>

#include "platform/serial_ports.h"

namespace ox::platform {

bool ListSerialPorts(std::vector<std::string>* names) {
    names->clear();
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return false;
    for (DWORD index = 0;; ++index) {
        char valueName[260];
        DWORD nameLen = sizeof valueName;
        BYTE data[260];
        DWORD dataLen = sizeof data - 1;  // room for the NUL a REG_SZ may lack
        DWORD type = 0;
        LONG rc = ::RegEnumValueA(key, index, valueName, &nameLen, nullptr, &type, data, &dataLen);
        if (rc == ERROR_MORE_DATA) continue;  // a value longer than a port name
        if (rc != ERROR_SUCCESS) break;
        if (type != REG_SZ) continue;
        // dataLen is at most 259 here, so the terminator stays inside the buffer.
        data[dataLen] = 0;
        names->push_back(reinterpret_cast<const char*>(data));
    }
    ::RegCloseKey(key);
    return true;
}

}  // namespace ox::platform

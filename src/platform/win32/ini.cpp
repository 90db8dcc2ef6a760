/*
 * Hands INI reads and writes to the Windows private profile calls. A string too long for the
 * buffer is cut to size - 1 characters.
 */
#include "platform/ini.h"

#include <windows.h>

namespace ox::platform {

int32_t ProfileReadInt(const char* section, const char* key, int32_t def, const char* file) {
    return static_cast<int32_t>(::GetPrivateProfileIntA(section, key, def, file));
}

int32_t ProfileReadString(const char* section, const char* key, const char* file, char* out,
                          size_t size) {
    if (size == 0) return 0;
    return static_cast<int32_t>(
        ::GetPrivateProfileStringA(section, key, "", out, static_cast<DWORD>(size), file));
}

// A null value deletes the key, and a null key deletes the whole section.
bool ProfileWriteString(const char* section, const char* key, const char* value, const char* file) {
    return ::WritePrivateProfileStringA(section, key, value, file) != 0;
}

}  // namespace ox::platform

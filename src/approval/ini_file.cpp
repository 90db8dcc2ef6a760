/*
 * Passes section, key and file on to the platform's profile calls, and turns integers into decimal
 * text so that both writers share one path.
 */
#include "approval/ini_file.h"

#include <cstdio>

#include "platform/ini.h"

namespace ox {

int32_t IniReadInt(const char* section, const char* key, const char* file) {
    return platform::ProfileReadInt(section, key, -1, file);
}

int32_t IniReadString(const char* section, const char* key, const char* file, char* out, size_t size) {
    return platform::ProfileReadString(section, key, file, out, size);
}

bool IniWriteString(const char* section, const char* key, const char* value, const char* file) {
    return platform::ProfileWriteString(section, key, value, file);
}

bool IniWriteInt(const char* section, const char* key, int32_t value, const char* file) {
    // The longest value, -2147483648, takes 11 characters and a NUL, so it fits.
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return IniWriteString(section, key, text, file);
}

}  // namespace ox

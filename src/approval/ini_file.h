// The settings file of the multi-network routing, through the platform's
// private-profile calls.  All values are texts; integers are written with
// "%d".
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

// -1 for a missing file, section or key, or an empty value.
int32_t IniReadInt(const char* section, const char* key, const char* file);
// The value cut to size - 1 bytes and a NUL (empty when missing): its length.
int32_t IniReadString(const char* section, const char* key, const char* file, char* out, size_t size);
bool IniWriteString(const char* section, const char* key, const char* value, const char* file);
bool IniWriteInt(const char* section, const char* key, int32_t value, const char* file);

}  // namespace ox

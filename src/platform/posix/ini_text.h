// The POSIX INI reader and writer on a file's text in memory: the file
// calls of platform/ini.h read the file whole and use these.
#pragma once
#include <cstdint>
#include <string>

namespace ox::platform {

// The value of the key in the first section of that name (names compared
// without regard to case), trimmed of blanks and of one pair of enclosing
// quotes; false when the section or key is missing.
bool ProfileFind(const std::string& text, const char* section, const char* key, std::string* value);

// The integer of a value: optional sign, decimal digits up to the first
// other character, wrapping at 32 bits; def for an empty value.
int32_t ProfileInt(const std::string& value, int32_t def);

// The text with the key set: its own line rewritten in place, else a line
// added after the section's last filled line, else the section and key
// appended.  Every other line is kept byte for byte.
std::string ProfileSet(const std::string& text, const char* section, const char* key, const char* value);

}  // namespace ox::platform

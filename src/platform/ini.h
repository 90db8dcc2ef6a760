// Platform layer: private-profile (INI) files, the one configuration file
// format of the library.  Windows: GetPrivateProfileIntA,
// GetPrivateProfileStringA and WritePrivateProfileStringA.  POSIX: a reader
// and writer with the same observable behaviour on the files the library
// writes: section and key names case-insensitive, values trimmed of
// surrounding blanks and of one pair of enclosing quotes, lines beginning
// with ';' are comments, a key's line rewritten in place, every other line
// kept byte for byte.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox::platform {

// The key's integer (optional sign, decimal digits, stopping at the first
// other character), or def when the file, section or key is missing or the
// value is empty.
int32_t ProfileReadInt(const char* section, const char* key, int32_t def, const char* file);
// Copies the key's value, cut to size - 1 bytes, and a NUL (empty when
// missing); returns the count copied.  size 0: nothing written, 0.
int32_t ProfileReadString(const char* section, const char* key, const char* file, char* out,
                          size_t size);
// Sets the key's value, adding the section and key when missing and the
// file when it does not exist (its folder must).  POSIX: the new contents
// go to a temporary file in the same folder, renamed over the original, so
// a reader never sees a half-written file.  False when it cannot be written.
bool ProfileWriteString(const char* section, const char* key, const char* value, const char* file);

}  // namespace ox::platform

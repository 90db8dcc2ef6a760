// The multi-network routing's settings in config.ini: the check of a
// network list and the choice of the order in which the terminal tries the
// networks (a weighted rotation over cycles of ten transactions).
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

constexpr size_t kVanPathMax = 256;
constexpr size_t kVanListMax = 16;  // characters of a network list
constexpr size_t kVanCodeLength = 3;
// An order holds at most five codes and a NUL.
constexpr size_t kVanOrderMax = 16;

// ".\config.ini" for a null folder, else "<folder>\config.ini" (POSIX '/').
// False when it would not fit in kVanPathMax bytes (nothing written then).
bool VanIniPath(char* out, const char* folder);

// True when the file exists, every code of the list has "ip", "port",
// "option", "usefg" and "count" (and "rate" when "usefg" begins with "1"),
// and the rates of the networks in use add up to at most 10 (any total for
// a list of one code).
bool CheckVanConfig(const char* list, const char* file);

// Writes the order (codes, NUL-terminated) into order (kVanOrderMax
// bytes): 0, or -1 when the error mode's pinned code is not 3 characters or
// a counter reset fails.
int32_t ChooseVanOrder(char* order, const char* list, const char* file);

}  // namespace ox

/*
 * Hands its variadic arguments to vfprintf as a va_list and adds no newline.
 */
#include "crypto/session_say.h"

#include <cstdarg>
#include <cstdio>

namespace ox {

void SessionSay(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vfprintf(stdout, format, args);
    va_end(args);
    std::fflush(stdout);
}

}  // namespace ox

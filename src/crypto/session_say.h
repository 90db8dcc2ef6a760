// The secure session's diagnostics: one line on standard output, flushed.
#pragma once

namespace ox {

void SessionSay(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

}  // namespace ox

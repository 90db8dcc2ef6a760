// The CPU time the process has used, for the benchmarks' idle figures.
// Under Wine the process times read as 0: sample /proc from outside.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace olvextest {

inline double ProcessCpuSeconds() {
#if defined(_WIN32)
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
    auto t = [](const FILETIME& f) { return (double(f.dwHighDateTime) * 4294967296.0 + f.dwLowDateTime) / 1e7; };
    return t(kernel) + t(user);
#else
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
#endif
}

}  // namespace olvextest

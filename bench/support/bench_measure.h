// What the device benchmarks measure the same way: the process's CPU time,
// percentiles of latencies, and the CPU of an idle period.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace olvexbench {

inline double CpuSeconds() {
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

inline double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * (v.size() - 1) + 0.5);
    return v[i];
}

// Sleeps seconds and prints the CPU used meanwhile as "<what>: ... % of
// one core".
inline void PrintIdleCpu(const char* what, int seconds) {
    double cpu0 = CpuSeconds();
    auto w0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    double cpu = CpuSeconds() - cpu0;
    std::printf("%s: %.4f s CPU over %.1f s = %.3f %% of one core\n", what, cpu, wall, 100.0 * cpu / wall);
}

}  // namespace olvexbench

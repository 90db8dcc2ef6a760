/*
 * Samples this process's open handles and resident memory, with one implementation per platform. A
 * figure whose source cannot be read keeps its initial -1, which sets it apart from a real count.
 */
#include "process_stats.h"

#if defined(_WIN32)
#include <windows.h>
#include <psapi.h>
#else
#include <dirent.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#endif

namespace olvexsoak {

#if defined(_WIN32)
namespace {
// Handle values are multiples of 4; a table of 2^16 covers what a soak
// run holds by far.
long ProbeHandles() {
    long n = 0;
    DWORD flags = 0;
    // Tries 4 to 0xFFFC, 16383 values; the query succeeds only for a handle that is open.
    for (uintptr_t v = 4; v < 0x10000; v += 4)
        if (::GetHandleInformation(reinterpret_cast<HANDLE>(v), &flags)) ++n;
    return n;
}
}  // namespace

ProcessStats SampleProcess() {
    ProcessStats s;
    DWORD count = 0;
    if (::GetProcessHandleCount(::GetCurrentProcess(), &count) && count > 0) {
        s.handles = static_cast<long>(count);
    } else {
        s.handles = ProbeHandles();
        s.probed = true;
    }
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    if (::GetProcessMemoryInfo(::GetCurrentProcess(), &pmc, sizeof pmc))
        s.residentKb = static_cast<long>(pmc.WorkingSetSize / 1024);
    return s;
}
#else
ProcessStats SampleProcess() {
    ProcessStats s;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        long n = 0;
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') ++n;
        ::closedir(d);
        // With descriptors 0, 1 and 2 open, the listing shows four entries and the result is 3.
        s.handles = n - 1;  // the folder's own descriptor
    }
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        // atol skips the blanks after the label and stops before the unit, which is already KiB.
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmRSS:", 6) == 0) s.residentKb = std::atol(line + 6);
        std::fclose(f);
    }
    return s;
}
#endif

}  // namespace olvexsoak

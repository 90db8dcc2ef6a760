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
ProcessStats SampleProcess() {
    ProcessStats s;
    DWORD count = 0;
    if (::GetProcessHandleCount(::GetCurrentProcess(), &count)) s.handles = static_cast<long>(count);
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
        s.handles = n - 1;  // the directory's own descriptor
    }
    if (std::FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, "VmRSS:", 6) == 0) s.residentKb = std::atol(line + 6);
        std::fclose(f);
    }
    return s;
}
#endif

}  // namespace olvexsoak

// The soak run's view of its own process: open handles (Windows:
// GetProcessHandleCount; POSIX: the entries of /proc/self/fd) and resident
// memory in KiB (Windows: the working set; POSIX: VmRSS).
#pragma once
#include <cstdint>

namespace olvexsoak {

struct ProcessStats {
    long handles = -1;
    long residentKb = -1;
};

ProcessStats SampleProcess();

}  // namespace olvexsoak

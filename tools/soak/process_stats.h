// The soak run's view of its own process: open handles (Windows:
// GetProcessHandleCount; POSIX: the entries of /proc/self/fd) and resident
// memory in KiB (Windows: the working set; POSIX: VmRSS).  Wine keeps no
// handle count (it reads 0): there the handle values are probed one by one
// instead.
#pragma once
#include <cstdint>

namespace olvexsoak {

struct ProcessStats {
    long handles = -1;
    long residentKb = -1;
    bool probed = false;  // handles counted by probing
};

ProcessStats SampleProcess();

}  // namespace olvexsoak

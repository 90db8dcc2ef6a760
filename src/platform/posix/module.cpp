#include "platform/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace ox::platform {

namespace {
// The absolute path of the mapped file that holds addr, from the kernel's
// map list: dladdr gives the path as the program was started, which no
// longer resolves once the process has changed its folder.
bool MappedPath(const void* addr, char* out, size_t cap) {
    std::FILE* maps = std::fopen("/proc/self/maps", "r");
    if (maps == nullptr) return false;
    const uintptr_t a = reinterpret_cast<uintptr_t>(addr);
    char line[PATH_MAX + 128];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long lo = 0, hi = 0;
        int pathAt = 0;
        if (std::sscanf(line, "%lx-%lx %*s %*s %*s %*s %n", &lo, &hi, &pathAt) < 2 || pathAt == 0) continue;
        if (a < lo || a >= hi || line[pathAt] != '/') continue;
        size_t n = std::strcspn(line + pathAt, "\n");
        if (n + 1 > cap) break;
        std::memcpy(out, line + pathAt, n);
        out[n] = '\0';
        found = true;
    }
    std::fclose(maps);
    return found;
}
}  // namespace

bool ModuleFolder(char* out, size_t cap) {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr)
        return false;
    char resolved[PATH_MAX];
    const char* path = info.dli_fname;
    if (path[0] != '/' && MappedPath(reinterpret_cast<void*>(&ModuleFolder), resolved, sizeof resolved))
        path = resolved;
    else if (::realpath(info.dli_fname, resolved) != nullptr)
        path = resolved;
    const char* slash = std::strrchr(path, '/');
    size_t len = slash == nullptr ? 1 : static_cast<size_t>(slash - path);
    if (slash == path) len = 1;  // a file in the root folder
    if (len + 1 > cap) return false;
    if (slash == nullptr)
        out[0] = '.';
    else
        std::memcpy(out, path, len);
    out[len] = '\0';
    return true;
}

}  // namespace ox::platform

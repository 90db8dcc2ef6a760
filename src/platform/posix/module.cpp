#include "platform/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>

namespace ox::platform {

namespace {

const char* BaseName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

}  // namespace

bool ModuleFolder(char* out, size_t cap) {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr)
        return false;
    char resolved[PATH_MAX];
    const char* path = info.dli_fname;
    if (path[0] != '/') {
        // A relative name (a program started by a relative path) means
        // nothing once the working folder has changed.  The running program
        // itself is always known by its absolute path; anything else is
        // resolved against the working folder as a last resort.
        ssize_t n = ::readlink("/proc/self/exe", resolved, sizeof resolved - 1);
        if (n > 0) resolved[n] = '\0';
        if (n > 0 && std::strcmp(BaseName(resolved), BaseName(path)) == 0)
            path = resolved;
        else if (::realpath(info.dli_fname, resolved) != nullptr)
            path = resolved;
        else
            return false;
    }
    const char* slash = std::strrchr(path, '/');
    size_t len = slash == path ? 1 : static_cast<size_t>(slash - path);  // "/" for the root
    if (len + 1 > cap) return false;
    std::memcpy(out, path, len);
    out[len] = '\0';
    return true;
}

}  // namespace ox::platform

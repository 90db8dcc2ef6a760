#include "platform/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>

#include <cstring>

namespace ox::platform {

bool ModuleFolder(char* out, size_t cap) {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ModuleFolder), &info) == 0 || info.dli_fname == nullptr)
        return false;
    // dli_fname may be relative (a program started by a relative path).
    char resolved[PATH_MAX];
    const char* path = ::realpath(info.dli_fname, resolved) != nullptr ? resolved : info.dli_fname;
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

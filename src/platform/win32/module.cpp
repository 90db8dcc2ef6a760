/*
 * Finds the folder of the module that holds this code, be it a DLL or the program, by the address
 * of one of its functions.
 */
#include "platform/module.h"

#include <windows.h>

#include <cstring>

namespace ox::platform {

bool ModuleFolder(char* out, size_t cap) {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                  GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                              reinterpret_cast<LPCSTR>(&ModuleFolder), &module))
        return false;
    char path[MAX_PATH];
    DWORD n = ::GetModuleFileNameA(module, path, MAX_PATH);
    // A length of MAX_PATH means that the path was cut.
    if (n == 0 || n >= MAX_PATH) return false;
    const char* cut = std::strrchr(path, '\\');
    const char* slash = std::strrchr(path, '/');
    // The later separator wins: C:\a/b.dll gives C:\a.
    if (slash != nullptr && (cut == nullptr || slash > cut)) cut = slash;
    if (cut == nullptr) return false;
    size_t len = static_cast<size_t>(cut - path);
    if (len + 1 > cap) return false;
    std::memcpy(out, path, len);
    out[len] = '\0';
    return true;
}

}  // namespace ox::platform

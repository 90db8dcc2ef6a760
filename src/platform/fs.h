// Platform layer: the few file-system calls the log writer needs.
#pragma once
#include <cstdint>

namespace ox::platform {

// Separator between folder and file name in paths the library builds.
#if defined(_WIN32)
constexpr char kPathSep = '\\';
#else
constexpr char kPathSep = '/';
#endif

bool PathExists(const char* path);
void MakeDir(const char* path);  // result ignored by design
bool RemoveFile(const char* path);
// True for an ordinary file (not a folder, device or pipe).
bool IsRegularFile(const char* path);

// Calls fn for every entry name of the folder.  0, or the negated
// C-runtime error number when the folder cannot be listed.
using DirEntryFn = void (*)(const char* name, void* ctx);
int32_t ListDir(const char* folder, DirEntryFn fn, void* ctx);

}  // namespace ox::platform

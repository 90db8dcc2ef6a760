/*
 * Checks, creates, removes and lists files through the C runtime.
 */
#include "platform/fs.h"

#include <direct.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace ox::platform {

bool PathExists(const char* path) {
    struct _stat st;
    return ::_stat(path, &st) == 0;
}

void MakeDir(const char* path) { (void)::_mkdir(path); }

bool RemoveFile(const char* path) { return std::remove(path) == 0; }

bool IsRegularFile(const char* path) {
    struct _stat st;
    return ::_stat(path, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
}

// Subfolders are passed to fn as well as files. The name lies in fd and is overwritten by the next
// find, so fn must copy what it keeps.
int32_t ListDir(const char* folder, DirEntryFn fn, void* ctx) {
    char pattern[260];
    int n = std::snprintf(pattern, sizeof pattern, "%s\\*.*", folder);
    // The added pattern takes four characters, so folder may have 255 at most.
    if (n < 0 || n >= static_cast<int>(sizeof pattern)) return -ENAMETOOLONG;
    struct _finddata_t fd;
    intptr_t h = ::_findfirst(pattern, &fd);
    if (h == -1) return -errno;
    do {
        fn(fd.name, ctx);
    } while (::_findnext(h, &fd) == 0);
    ::_findclose(h);
    return 0;
}

}  // namespace ox::platform

/*
 * Thin wrappers over POSIX file calls; stat follows symbolic links, so a link is judged by its
 * target.
 */
#include "platform/fs.h"

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ox::platform {

bool PathExists(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0;
}

void MakeDir(const char* path) { (void)::mkdir(path, 0777); }

bool RemoveFile(const char* path) { return ::unlink(path) == 0; }

bool IsRegularFile(const char* path) {
    struct stat st;
    return ::stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

// Names are passed on unfiltered, "." and ".." included; fn must copy any name it wants to keep.
int32_t ListDir(const char* folder, DirEntryFn fn, void* ctx) {
    DIR* d = ::opendir(folder);
    if (d == nullptr) return -errno;
    while (struct dirent* e = ::readdir(d)) fn(e->d_name, ctx);
    ::closedir(d);
    return 0;
}

}  // namespace ox::platform

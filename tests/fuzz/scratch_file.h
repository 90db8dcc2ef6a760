// The one file a fuzz target writes its input to: in a folder made once per
// process with mkdtemp, removed with the folder when the process exits.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace olvexfuzz {

namespace scratch_detail {
inline std::string& Folder() {
    static std::string folder;
    return folder;
}
inline std::string& File() {
    static std::string file;
    return file;
}
inline void Remove() {
    unlink(File().c_str());
    rmdir(Folder().c_str());
}
}  // namespace scratch_detail

// tag names the target in the folder's name, file the file in it.
inline const std::string& ScratchFile(const char* tag, const char* file) {
    std::string& path = scratch_detail::File();
    if (path.empty()) {
        std::string folder = std::string("/tmp/olvexfuzz-") + tag + "-XXXXXX";
        if (mkdtemp(&folder[0]) == nullptr) std::abort();
        scratch_detail::Folder() = folder;
        path = folder + "/" + file;
        std::atexit(scratch_detail::Remove);
    }
    return path;
}

}  // namespace olvexfuzz

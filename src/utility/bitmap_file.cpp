/*
 * Reads the head of a file into a fixed buffer and writes a whole file, leaving no partial one
 * behind on failure.
 */
#include "utility/bitmap_file.h"

#include <cstring>

#include "platform/fs.h"

namespace ox {

bool ReadFileHead(const char* path, uint8_t* out, size_t cap) {
    std::memset(out, 0, cap);
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    size_t have = 0;
    while (have < cap) {
        const size_t got = std::fread(out + have, 1, cap - have, f);
        // End of file and a read error both stop here, and both return true with zeros after the
        // bytes read.
        if (got == 0) break;
        have += got;
    }
    std::fclose(f);
    return true;
}

int32_t WriteWholeFile(const char* path, const uint8_t* data, size_t n, FileWriteFn write) {
    std::FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return -1;
    const bool written = write(data, 1, n, f) == n;
    // The close is checked too, since buffered bytes may reach the disk only then.
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return 0;
    if (platform::IsRegularFile(path)) platform::RemoveFile(path);
    return -2;
}

}  // namespace ox

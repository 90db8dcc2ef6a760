// Whole-file reads and writes of sign bitmaps.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace ox {

// Reads at most cap bytes of the file into out, which is zeroed first, so
// a short file leaves zeros where it ends.  False when it cannot be opened.
bool ReadFileHead(const char* path, uint8_t* out, size_t cap);

using FileWriteFn = size_t (*)(const void* data, size_t size, size_t count, std::FILE* f);

// Creates or truncates the file and writes n bytes.  0; -1 when it cannot
// be created; -2 when the write or the close fails, and then the partial
// file is removed (an ordinary file only) so that no one picks up half of
// it.  write is the stream write (replaced by tests).
int32_t WriteWholeFile(const char* path, const uint8_t* data, size_t n, FileWriteFn write = std::fwrite);

}  // namespace ox

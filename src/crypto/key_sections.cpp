#include "crypto/key_sections.h"

#include <cstdio>
#include <cstring>

#include "core/wipe.h"

namespace ox {

namespace {
void Append(char* out, size_t cap, size_t* at, const char* s, size_t n) {
    if (*at + n + 1 > cap) return;
    std::memcpy(out + *at, s, n);
    *at += n;
    out[*at] = '\0';
}
}  // namespace

bool KeyFileSections(const char* path, char* out, size_t cap) {
    if (cap == 0) return false;
    out[0] = '\0';
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) return false;
    // The stream's buffer is ours, so that no copy of a key line outlives the call.
    char streamBuffer[4096];
    std::setvbuf(f, streamBuffer, _IOFBF, sizeof streamBuffer);
    char line[1024];
    size_t at = 0;
    bool midLine = false;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        size_t len = std::strlen(line);
        bool starts = !midLine;
        midLine = len > 0 && line[len - 1] != '\n';
        if (!starts) continue;
        const char* s = line;
        while (*s == ' ' || *s == '\t') ++s;
        if (*s != '[') continue;
        const char* end = std::strchr(s, ']');
        if (end == nullptr || end - s > 64) continue;
        // A name that does not fit is left out with its separator, so
        // that the list never gathers stray spaces.
        const size_t n = static_cast<size_t>(end - s + 1);
        if (at + (at > 0 ? 1 : 0) + n + 1 > cap) continue;
        if (at > 0) Append(out, cap, &at, " ", 1);
        Append(out, cap, &at, s, n);
    }
    std::fclose(f);
    Wipe3(line, sizeof line);
    Wipe3(streamBuffer, sizeof streamBuffer);
    return true;
}

}  // namespace ox

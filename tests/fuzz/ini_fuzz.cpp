// libFuzzer target: the POSIX reader and writer of config.ini on any text
// (a damaged or hand-edited file).  Checks: a value found is one line's,
// trimmed, and its integer reads as the digits it starts with; setting a
// well-formed key and value makes it read back as written and leaves every
// other key's lookup as it was; through a file, the value is cut to the
// caller's buffer (a heap block of exactly its size) and terminated.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

#include "approval/ini_file.h"
#include "platform/ini.h"
#include "platform/posix/ini_text.h"
#include "scratch_file.h"

using namespace ox;
using namespace ox::platform;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool Blank(char c) { return c == ' ' || c == '\t'; }

// A name or value that a file can hold as written.
bool Clean(const std::string& s, const char* refused) {
    if (s.empty() || Blank(s.front()) || Blank(s.back())) return false;
    if (s.find_first_of(refused) != std::string::npos || s.find('\0') != std::string::npos) return false;
    return true;
}
bool CleanValue(const std::string& v) {
    if (v.find_first_of("\r\n") != std::string::npos || v.find('\0') != std::string::npos) return false;
    if (!v.empty() && (Blank(v.front()) || Blank(v.back()))) return false;
    return !(v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]);
}

// The integer the reader must give: sign, then at most nine digits.
bool SmallInt(const std::string& v, int32_t* out) {
    size_t i = v[0] == '+' || v[0] == '-' ? 1 : 0;
    size_t digits = 0;
    while (i + digits < v.size() && v[i + digits] >= '0' && v[i + digits] <= '9') ++digits;
    if (digits > 9) return false;
    const long n = digits ? std::strtol(v.substr(i, digits).c_str(), nullptr, 10) : 0;
    *out = int32_t(v[0] == '-' ? -n : n);
    return true;
}

void CheckFound(const std::string& text, const std::string& section, const std::string& key) {
    std::string value;
    if (!ProfileFind(text, section.c_str(), key.c_str(), &value)) return;
    Check(value.find('\n') == std::string::npos && text.find(value) != std::string::npos);
    // Blanks at its ends only inside the quotes that enclosed it.
    if (!value.empty() && (Blank(value.front()) || Blank(value.back())))
        Check(text.find('"' + value + '"') != std::string::npos || text.find('\'' + value + '\'') != std::string::npos);
    int32_t n;
    if (!value.empty() && SmallInt(value, &n)) Check(ProfileInt(value, -7) == n);
    if (value.empty()) Check(ProfileInt(value, -7) == -7);
}

// As the reader compares names (they reach it as C texts).
bool Same(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    size_t at = 1;
    std::string names[5];
    for (std::string& n : names) {
        if (at >= size) return 0;
        const size_t len = data[at++] % 24;
        if (len > size - at) return 0;
        n.assign(reinterpret_cast<const char*>(data + at), len);
        at += len;
    }
    const std::string text(reinterpret_cast<const char*>(data + at), size - at);
    const std::string &section = names[0], &key = names[1], &value = names[2];

    CheckFound(text, section, key);
    CheckFound(text, names[3], names[4]);

    if (Clean(section, "]\r\n") && Clean(key, "=\r\n") && key[0] != ';' && key[0] != '[' && CleanValue(value)) {
        const std::string after = ProfileSet(text, section.c_str(), key.c_str(), value.c_str());
        std::string back;
        Check(ProfileFind(after, section.c_str(), key.c_str(), &back) && back == value);
        if (!(Same(names[3], section) && Same(names[4], key))) {
            std::string before, now;
            const bool was = ProfileFind(text, names[3].c_str(), names[4].c_str(), &before);
            const bool is = ProfileFind(after, names[3].c_str(), names[4].c_str(), &now);
            Check(was == is && before == now);
        }
    }

    if ((flags & 7) == 0) {
        const std::string& path = olvexfuzz::ScratchFile("ini", "config.ini");
        std::FILE* f = std::fopen(path.c_str(), "wb");
        Check(f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fclose(f) == 0);
        const size_t cap = 1 + (flags >> 3);
        std::unique_ptr<char[]> out(new char[cap]);
        const int32_t n = IniReadString(section.c_str(), key.c_str(), path.c_str(), out.get(), cap);
        std::string want;
        const bool found = ProfileFind(text, section.c_str(), key.c_str(), &want);
        if (want.size() > cap - 1) want.resize(cap - 1);
        Check(n >= 0 && size_t(n) == want.size() && out[n] == '\0' && std::memcmp(out.get(), want.data(), n) == 0);
        const int32_t i = IniReadInt(section.c_str(), key.c_str(), path.c_str());
        std::string whole;
        ProfileFind(text, section.c_str(), key.c_str(), &whole);
        Check(i == (found ? ProfileInt(whole, -1) : -1));
    }
    return 0;
}

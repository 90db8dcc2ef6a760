// libFuzzer target: the key file reader on any text, read from a file of
// the process's own temporary folder (OLVEXCOMM_KEYS names it), as the
// loaders read it.  Byte 0 picks how many of five wanted values are asked
// for (integers right-aligned in wide fields, and values of an exact
// length), the rest is the file.  Fields are heap blocks of exactly their
// width, filled beforehand with a pattern.  Checks: a failed load leaves
// every field cleared (the pattern gone); a successful one writes back as
// a file that loads to the same bytes; the section list for diagnostics
// stays within its buffer and holds bracketed names only.  Logging is off.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/codec.h"
#include "core/log.h"
#include "crypto/key_file.h"
#include "crypto/key_sections.h"
#include "scratch_file.h"

using namespace ox;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct Want {
    const char* section;
    const char* name;
    size_t width;
    bool exact;
};
const Want kWants[] = {
    {"reader", "maskKey", 16, true}, {"host", "exponent", 4, false}, {"sign", "masterKey", 8, true},
    {"host", "modulus", 128, false}, {"sign", "key07", 8, true},
};
constexpr int kWantCount = 5;

std::string gPath;
LogTarget gLog{};

void WriteFile(const std::string& text) {
    std::FILE* f = std::fopen(gPath.c_str(), "wb");
    Check(f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size() && std::fclose(f) == 0);
}

struct Fields {
    std::unique_ptr<uint8_t[]> p[kWantCount];
    KeyWant wants[kWantCount];
    explicit Fields(int count) {
        for (int i = 0; i < count; ++i) {
            p[i].reset(new uint8_t[kWants[i].width]);
            std::memset(p[i].get(), 0xA5, kWants[i].width);
            wants[i] = {kWants[i].section, kWants[i].name, p[i].get(), kWants[i].width, kWants[i].exact};
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    gPath = olvexfuzz::ScratchFile("keys", "olvexcomm.keys");
    setenv("OLVEXCOMM_KEYS", gPath.c_str(), 1);
    SetLogLevel(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int count = 1 + data[0] % kWantCount;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    WriteFile(text);
    Fields f(count);
    const bool ok = LoadKeys(f.wants, count, gLog);
    if (!ok) {
        for (int i = 0; i < count; ++i)
            for (size_t b = 0; b < kWants[i].width; ++b) Check(f.p[i][b] == 0);
    } else {
        // Written back in the plainest form, the values load alike.
        std::string again;
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<char[]> hex(new char[2 * kWants[i].width + 1]);
            HexEncode(f.p[i].get(), kWants[i].width, hex.get());
            again += std::string("[") + kWants[i].section + "]\n" + kWants[i].name + "=" + hex.get() + "\n";
        }
        WriteFile(again);
        Fields g(count);
        Check(LoadKeys(g.wants, count, gLog));
        for (int i = 0; i < count; ++i) Check(std::memcmp(f.p[i].get(), g.p[i].get(), kWants[i].width) == 0);
        WriteFile(text);
    }

    // The section list, in a buffer of a size the input picks.
    const size_t cap = 1 + data[0] / kWantCount % 48;
    std::unique_ptr<char[]> list(new char[cap]);
    Check(KeyFileSections(gPath.c_str(), list.get(), cap));
    const size_t n = strnlen(list.get(), cap);
    Check(n < cap);
    for (size_t i = 0; i < n;) {
        Check(list[i] == '[');
        const char* close = static_cast<const char*>(std::memchr(list.get() + i, ']', n - i));
        Check(close != nullptr);
        const size_t end = size_t(close - list.get());
        Check(std::memchr(list.get() + i, '\n', end - i) == nullptr);
        Check(text.find(std::string(list.get() + i, end + 1 - i)) != std::string::npos);
        i = end + 1;
        if (i < n) Check(list[i++] == ' ');
    }
    return 0;
}

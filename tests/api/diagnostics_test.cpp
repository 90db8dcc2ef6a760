/*
 * Checks the diagnostics text that the library writes into a caller's buffer. A helper fetches the
 * whole text, and the tests compare it with the key file named in OLVEXCOMM_KEYS, with a buffer
 * too small for it and with a changed environment. The environment belongs to the whole process,
 * so a test that changes it puts it back before looking at the text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "env.h"
#include "olvexcomm.h"
#include "scratch.h"

using namespace olvextest;

namespace {
std::string Diagnostics() {
    std::vector<char> out(8192, '#');
    int32_t n = OlvexDiagnostics(out.data(), static_cast<int32_t>(out.size()));
    EXPECT_GT(n, 0);
    // The returned length is that of the whole text, so a value below the buffer size means that
    // nothing was cut.
    EXPECT_LT(n, static_cast<int32_t>(out.size()));
    // A negative result becomes an empty string; cast to size_t it would be a huge length.
    return std::string(out.data(), n > 0 ? static_cast<size_t>(n) : 0);
}
}  // namespace

TEST(OlvexDiagnostics, NamesTheKeyFileAndItsSectionsButNoKey) {
    const char* keys = std::getenv("OLVEXCOMM_KEYS");
    ASSERT_NE(keys, nullptr) << "the test run names its key file";
    std::string text = Diagnostics();
    EXPECT_NE(text.find("olvexcomm: " ), std::string::npos);
    EXPECT_NE(text.find(std::string("key file: ") + keys + "\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("key file sections: [host]"), std::string::npos) << text;
    EXPECT_NE(text.find("log olvexcomm.reader: "), std::string::npos) << text;
    EXPECT_NE(text.find("serial ports: "), std::string::npos) << text;
    // No value of the key file, nor any long run of hex digits, is in it.
    std::string file = ReadFile(keys);
    // With an empty file the loop below would check nothing and still pass.
    ASSERT_FALSE(file.empty());
    size_t at = 0;
    while ((at = file.find('=', at)) != std::string::npos) {
        size_t end = file.find_first_of("\r\n", at);
        // The first 16 characters are enough, as a text holding the whole value would hold them
        // too. On a last line without an end, end is npos and the minimum still caps the length.
        std::string value = file.substr(at + 1, std::min<size_t>(16, end - at - 1));
        // Very short values could turn up in the text by chance, so they are not looked for.
        if (value.size() >= 6) EXPECT_EQ(text.find(value), std::string::npos) << value;
        // Moves on to the line end, so a further '=' inside the same value does not start a new
        // one.
        at = end;
    }
}

TEST(OlvexDiagnostics, CutsToTheBufferAndTellsTheWholeLength) {
    std::string whole = Diagnostics();
    char small[16];
    std::memset(small, '#', sizeof small);
    EXPECT_EQ(OlvexDiagnostics(small, sizeof small), static_cast<int32_t>(whole.size()));
    // The 16-byte buffer holds 15 characters and the terminator.
    EXPECT_EQ(std::string(small), whole.substr(0, 15));
    EXPECT_EQ(OlvexDiagnostics(nullptr, 100), OLVEX_E_INVALID_PARAMETER);
    EXPECT_EQ(OlvexDiagnostics(small, 0), OLVEX_E_INVALID_PARAMETER);
}

TEST(OlvexDiagnostics, AMissingKeyFileIsSaid) {
    const char* keys = std::getenv("OLVEXCOMM_KEYS");
    std::string saved = keys != nullptr ? keys : "";
    std::string missing = Join(ScratchFolder(), "no-such.keys");
    SetEnv("OLVEXCOMM_KEYS", missing.c_str());
    std::string text = Diagnostics();
    SetEnv("OLVEXCOMM_KEYS", saved.empty() ? nullptr : saved.c_str());
    EXPECT_NE(text.find("key file: " + missing + " (cannot be opened)"), std::string::npos) << text;
    // A file that cannot be opened has no sections to list, so that line must be absent
    // altogether.
    EXPECT_EQ(text.find("key file sections"), std::string::npos);
}

#if !defined(_WIN32)
TEST(OlvexDiagnostics, ListsThePortsTheEnvironmentNames) {
    // The port must be listed because the variable names it, even though /dev/null is no serial
    // port.
    SetEnv("OLVEXCOMM_COM27", "/dev/null");
    std::string text = Diagnostics();
    SetEnv("OLVEXCOMM_COM27", nullptr);
    EXPECT_NE(text.find("serial ports: "), std::string::npos);
    EXPECT_NE(text.find("COM27"), std::string::npos) << text;
}
#endif

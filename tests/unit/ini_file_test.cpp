// The settings file through the platform's profile calls: the Windows API
// under Wine, the library's own reader and writer on POSIX; both must
// behave alike on the files the routing writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "approval/ini_file.h"
#include "scratch.h"

using namespace ox;
using namespace olvextest;

namespace {
// A fresh folder per test and the absolute path of its config.ini (the
// Windows calls read relative names from the system folder).
std::string FreshIni(const char* name) {
    std::string folder = Join(ScratchFolder(), std::string("ini-") + name);
    RemoveTree(folder);
    MakeFolder(folder);
    return Join(folder, "config.ini");
}

std::string Read(const char* section, const char* key, const std::string& file) {
    char buf[256];
    IniReadString(section, key, file.c_str(), buf, sizeof buf);
    return buf;
}

// The file's lines without their line ends.
std::vector<std::string> Lines(const std::string& file) {
    std::vector<std::string> out;
    std::string text = ReadFile(file), line;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (!line.empty()) out.push_back(line);
    return out;
}
}  // namespace

TEST(IniFile, WrittenValuesReadBack) {
    const std::string f = FreshIni("roundtrip");
    ASSERT_TRUE(IniWriteString("KIC", "ip", "10.0.0.7", f.c_str()));
    ASSERT_TRUE(IniWriteString("KIC", "option", "", f.c_str()));
    ASSERT_TRUE(IniWriteInt("KIC", "count", 7, f.c_str()));
    ASSERT_TRUE(IniWriteInt("ERR", "apprcount", -3, f.c_str()));
    ASSERT_TRUE(IniWriteString("ERR", "van", "NIC", f.c_str()));
    ASSERT_TRUE(IniWriteInt("KIC", "count", 12, f.c_str()));  // rewritten

    EXPECT_EQ(Read("KIC", "ip", f), "10.0.0.7");
    EXPECT_EQ(Read("KIC", "option", f), "");
    EXPECT_EQ(IniReadInt("KIC", "count", f.c_str()), 12);
    EXPECT_EQ(IniReadInt("ERR", "apprcount", f.c_str()), -3);
    EXPECT_EQ(Read("ERR", "van", f), "NIC");
    EXPECT_EQ(Read("KIC", "count", f), "12");  // "%d"
    int keyLines = 0;
    for (const std::string& l : Lines(f)) keyLines += l.rfind("count=", 0) == 0;
    EXPECT_EQ(keyLines, 1);
}

TEST(IniFile, MissingOrEmptyIntegersReadAsMinusOne) {
    const std::string f = FreshIni("defaults");
    EXPECT_EQ(IniReadInt("KIC", "count", f.c_str()), -1);  // no file
    ASSERT_TRUE(IniWriteString("KIC", "count", "", f.c_str()));
    ASSERT_TRUE(IniWriteString("KIC", "rate", "4", f.c_str()));
    struct Case {
        const char *section, *key;
        int32_t want;
    } cases[] = {
        {"KIC", "count", -1},  // empty value
        {"KIC", "usefg", -1},  // no key
        {"NIC", "rate", -1},   // no section
        {"KIC", "rate", 4},
    };
    for (const Case& c : cases) EXPECT_EQ(IniReadInt(c.section, c.key, f.c_str()), c.want) << c.section << " " << c.key;
    char buf[8] = "xxxxxxx";
    EXPECT_EQ(IniReadString("NIC", "ip", f.c_str(), buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

TEST(IniFile, NamesAreCaseInsensitiveAndValuesCutToTheBuffer) {
    const std::string f = FreshIni("case");
    ASSERT_TRUE(WriteFile(f, "[Kic]\r\nIP = 192.168.0.10 \r\nRate=7\r\n"));
    EXPECT_EQ(Read("KIC", "ip", f), "192.168.0.10");
    EXPECT_EQ(IniReadInt("kic", "RATE", f.c_str()), 7);
    ASSERT_TRUE(IniWriteString("KIC", "rate", "3", f.c_str()));
    EXPECT_EQ(IniReadInt("Kic", "Rate", f.c_str()), 3);
    int sections = 0;
    for (const std::string& l : Lines(f)) sections += l.find('[') != std::string::npos;
    EXPECT_EQ(sections, 1);  // the existing section took the write

    char small[5];
    EXPECT_EQ(IniReadString("KIC", "ip", f.c_str(), small, sizeof small), 4);
    EXPECT_STREQ(small, "192.");
}

TEST(IniFile, CommentsAndOtherLinesAreKeptInTheirOrder) {
    const std::string f = FreshIni("comments");
    ASSERT_TRUE(WriteFile(f, "; shop settings\r\n[KIC]\r\n; the first network\r\nip=10.0.0.1\r\ncount=4\r\n"
                             "\r\n[credit]\r\ncup=1\r\n"));
    ASSERT_TRUE(IniWriteInt("KIC", "count", 5, f.c_str()));
    ASSERT_TRUE(IniWriteString("KIC", "termid", "T100", f.c_str()));
    ASSERT_TRUE(IniWriteInt("ERR", "flag", 0, f.c_str()));

    std::vector<std::string> lines = Lines(f);
    std::vector<std::string> kept = {"; shop settings", "[KIC]", "; the first network", "ip=10.0.0.1", "count=5",
                                     "[credit]", "cup=1"};
    size_t at = 0;
    for (const std::string& l : lines)
        if (at < kept.size() && l == kept[at]) ++at;
    EXPECT_EQ(at, kept.size()) << ReadFile(f);
    EXPECT_EQ(Read("KIC", "termid", f), "T100");
    EXPECT_EQ(IniReadInt("ERR", "flag", f.c_str()), 0);
    EXPECT_EQ(IniReadInt("credit", "cup", f.c_str()), 1);
}

TEST(IniFile, AWriteIntoAMissingFolderFails) {
    const std::string f = Join(Join(ScratchFolder(), "no-such-folder"), "config.ini");
    EXPECT_FALSE(IniWriteString("KIC", "ip", "1.2.3.4", f.c_str()));
    EXPECT_FALSE(Exists(f));
}

#if !defined(_WIN32)
// The POSIX writer replaces the file in one rename: no temporary file is
// left beside it, and a reader holding the old file keeps reading it whole.
TEST(IniFile, PosixWritesReplaceTheFileWhole) {
    const std::string f = FreshIni("atomic");
    ASSERT_TRUE(IniWriteString("KIC", "ip", "10.0.0.1", f.c_str()));
    std::FILE* old = std::fopen(f.c_str(), "rb");
    ASSERT_NE(old, nullptr);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(IniWriteInt("KIC", "count", i, f.c_str()));
    char buf[64] = {};
    size_t n = std::fread(buf, 1, sizeof buf - 1, old);
    std::fclose(old);
    EXPECT_EQ(std::string(buf, n), "[KIC]\nip=10.0.0.1\n");
    std::vector<std::string> names = ListFolder(Join(ScratchFolder(), "ini-atomic"));
    EXPECT_EQ(names.size(), 1u);
    EXPECT_EQ(IniReadInt("KIC", "count", f.c_str()), 19);
}

// A file whose last line lost its LF after the CR: a new section added
// after it leaves that line's value as it read (found by fuzzing: the CR
// became part of the value).
TEST(IniFile, PosixAppendAfterALastLineEndingInCr) {
    const std::string f = FreshIni("cr-end");
    ASSERT_TRUE(WriteFile(f, "[ERR]\r\nflag=1\r\nvan=KIC\r"));
    ASSERT_EQ(Read("ERR", "van", f), "KIC");
    ASSERT_TRUE(IniWriteString("NICE", "rate", "3", f.c_str()));
    EXPECT_EQ(Read("ERR", "van", f), "KIC");
    EXPECT_EQ(Read("NICE", "rate", f), "3");
    EXPECT_EQ(ReadFile(f), "[ERR]\r\nflag=1\r\nvan=KIC\r\n[NICE]\r\nrate=3\r\n");
}
#endif

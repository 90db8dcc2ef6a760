// The network list check and the order of the weighted rotation, on
// config.ini files written for each case.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "approval/ini_file.h"
#include "approval/van_config.h"
#include "scratch.h"

using namespace ox;
using namespace olvextest;

namespace {
// Removes what an earlier run left, since the counts are kept in the file and would shift the
// rotation.
std::string FreshIni(const std::string& name) {
    std::string folder = Join(ScratchFolder(), "van-" + name);
    RemoveTree(folder);
    MakeFolder(folder);
    return Join(folder, "config.ini");
}

// The values are text rather than numbers so that a case can write an empty rate.
struct Net {
    const char* code;
    const char* rate;
    const char* usefg;
    const char* count;
};

void WriteNets(const std::string& f, std::initializer_list<Net> nets) {
    for (const Net& n : nets) {
        IniWriteString(n.code, "ip", "10.0.0.1", f.c_str());
        IniWriteString(n.code, "port", "9000", f.c_str());
        IniWriteString(n.code, "option", "0", f.c_str());
        IniWriteString(n.code, "rate", n.rate, f.c_str());
        IniWriteString(n.code, "usefg", n.usefg, f.c_str());
        IniWriteString(n.code, "count", n.count, f.c_str());
    }
}

// The buffer is filled with 'x' first, so the comparison holds only if ChooseVanOrder ends its
// result with a zero itself. A failure becomes text that no list of codes can equal.
std::string Order(const char* list, const std::string& f) {
    char order[kVanOrderMax];
    std::memset(order, 'x', sizeof order);
    int32_t r = ChooseVanOrder(order, list, f.c_str());
    return r == 0 ? std::string(order) : "failed " + std::to_string(r);
}

// Plays the caller's part: ChooseVanOrder only reads the counts or resets them, so the rotation
// moves on only when the network that served is counted here.
void Count(const char* code, int by, const std::string& f) {
    IniWriteInt(code, "count", IniReadInt(code, "count", f.c_str()) + by, f.c_str());
}
}  // namespace

// The rates of the networks in use may total at most 10, and less is accepted: 7 + 3 passes, 7 + 4
// does not, and AAA with the unused DDD passes at 7.
TEST(VanConfig, ChecksKeysAndTheRateTotal) {
    const std::string f = FreshIni("check");
    WriteNets(f, {{"AAA", "7", "1", "0"}, {"BBB", "3", "1", "0"}, {"CCC", "4", "1", "0"},
                  {"DDD", "", "0", "0"}, {"EEE", "", "1", "0"}});
    IniWriteString("FFF", "ip", "10.0.0.2", f.c_str());  // no other key
    struct Case {
        const char* list;
        bool ok;
    } cases[] = {
        {"AAABBB", true},    // 10
        {"AAACCC", false},   // 11
        {"AAADDD", true},    // DDD not in use: its empty rate does not count
        {"AAAEEE", false},   // in use without a rate
        {"AAAFFF", false},   // keys missing
        {"CCC", true},
        {"AAACCCBBB", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckVanConfig(c.list, f.c_str()), c.ok) << c.list;
    // A list of one code passes whatever its rate.
    IniWriteString("CCC", "rate", "40", f.c_str());
    EXPECT_TRUE(CheckVanConfig("CCC", f.c_str()));
    // A missing file fails like missing keys, although the same list passed above.
    EXPECT_FALSE(CheckVanConfig("AAABBB", Join(ScratchFolder(), "none.ini").c_str()));
}

// Rates 7 and 3: the smaller share first while both have one; a network
// whose share is used up goes to the back; the counts restart after ten.
TEST(VanOrder, RotatesOverACycleOfTen) {
    // With both counts at 0, BBB leads because 3 is less than 7. After three turns its count
    // equals its rate and AAA leads for the remaining seven.
    const std::string f = FreshIni("cycle");
    WriteNets(f, {{"AAA", "7", "1", "0"}, {"BBB", "3", "1", "0"}});
    std::string served;
    for (int i = 0; i < 10; ++i) {
        std::string order = Order("AAABBB", f);
        ASSERT_EQ(order.size(), 6u) << order;
        served += order.substr(0, 1);
        // Only the first code of the order is counted, as the one that served.
        Count(order.substr(0, 3).c_str(), 1, f);
    }
    EXPECT_EQ(served, "BBBAAAAAAA");
    EXPECT_EQ(IniReadInt("AAA", "count", f.c_str()), 7);
    EXPECT_EQ(IniReadInt("BBB", "count", f.c_str()), 3);
    // The eleventh call finds 7 + 3 used up, sets both counts to 0 in the file and chooses as if
    // from the start. Nothing is counted after it, so the zeros below are its own work.
    EXPECT_EQ(Order("AAABBB", f), "BBBAAA");  // a new cycle
    EXPECT_EQ(IniReadInt("AAA", "count", f.c_str()), 0);
    EXPECT_EQ(IniReadInt("BBB", "count", f.c_str()), 0);
}

// In the case with an empty slot, CCC has used 2 of 2 and goes behind AAA, but the string ends at
// the slot of the unused BBB, so only AAA is seen. In the last case the counts 2 + 1 reach the
// rates 2 + 1, which starts a new cycle with the smaller rate in front.
TEST(VanOrder, TableOfCases) {
    struct Case {
        const char* name;
        std::initializer_list<Net> nets;
        const char* list;
        const char* want;
    } cases[] = {
        {"one code unchanged", {{"AAA", "0", "0", "5"}}, "AAA", "AAA"},
        {"used-up share to the back", {{"AAA", "7", "1", "2"}, {"BBB", "3", "1", "3"}}, "AAABBB", "AAABBB"},
        {"ascending rates", {{"AAA", "5", "1", "0"}, {"BBB", "1", "1", "0"}, {"CCC", "3", "1", "0"}},
         "AAABBBCCC", "BBBCCCAAA"},
        {"equal rates keep the list's order", {{"AAA", "2", "1", "0"}, {"BBB", "2", "1", "0"}}, "AAABBB", "AAABBB"},
        {"a network out of use leaves an empty slot",
         {{"AAA", "5", "1", "0"}, {"BBB", "3", "0", "0"}, {"CCC", "2", "1", "2"}}, "AAABBBCCC", "AAA"},
        {"nothing in use", {{"AAA", "5", "0", "0"}, {"BBB", "5", "0", "0"}}, "AAABBB", "OXN"},
        {"counts at the total start a cycle", {{"AAA", "2", "1", "2"}, {"BBB", "1", "1", "1"}}, "AAABBB", "BBBAAA"},
    };
    int i = 0;
    for (const Case& c : cases) {
        // A file for each case keeps networks and counts of one case out of the next.
        const std::string f = FreshIni("table" + std::to_string(i++));
        WriteNets(f, c.nets);
        EXPECT_EQ(Order(c.list, f), c.want) << c.name;
    }
}

// With the flag at 1 the pinned code is the whole order, even though BBB would lead by rate. A
// pinned code that is empty or four characters long is an error, with no return to the rotation.
TEST(VanOrder, TheErrorModePinsOneNetwork) {
    const std::string f = FreshIni("err");
    WriteNets(f, {{"AAA", "7", "1", "0"}, {"BBB", "3", "1", "0"}});
    IniWriteString("ERR", "flag", "1", f.c_str());
    IniWriteString("ERR", "van", "AAA", f.c_str());
    EXPECT_EQ(Order("AAABBB", f), "AAA");
    IniWriteString("ERR", "van", "AAAB", f.c_str());
    EXPECT_EQ(Order("AAABBB", f), "failed -1");
    IniWriteString("ERR", "van", "", f.c_str());
    EXPECT_EQ(Order("AAABBB", f), "failed -1");
    EXPECT_EQ(Order("BBB", f), "BBB");  // one code: no error mode
}

TEST(VanIniPath, JoinsTheFolderOrRefusesOneTooLong) {
    char path[kVanPathMax];
    ASSERT_TRUE(VanIniPath(path, nullptr));
    // With a null folder the first character is left unchecked; only the separator and file name
    // after it are compared.
    EXPECT_STREQ(path + 1, (std::string(1, PathSep()) + "config.ini").c_str());
    ASSERT_TRUE(VanIniPath(path, "pos"));
    EXPECT_EQ(std::string(path), "pos" + std::string(1, PathSep()) + "config.ini");
    // The separator, the ten characters of "config.ini" and the ending zero take 12 bytes, so a
    // folder of kVanPathMax - 12 fills the buffer exactly and one more is refused.
    std::string fits(kVanPathMax - 12, 'd'), over(kVanPathMax - 11, 'd');
    EXPECT_TRUE(VanIniPath(path, fits.c_str()));
    std::memset(path, 'x', sizeof path);
    EXPECT_FALSE(VanIniPath(path, over.c_str()));
    EXPECT_EQ(path[0], 'x');
}

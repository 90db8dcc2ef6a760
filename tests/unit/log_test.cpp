/*
 * Checks the daily log files by writing through the log functions and reading the resulting file
 * back as raw bytes. Each test works in a folder named after itself, which is removed before the
 * test and is created again only when something is logged, so a missing folder proves that nothing
 * was written. The log level is shared by the whole program and is set back to 1 around each test.
 * Later tests cover writing from several threads, and the deletion of old files by the date in
 * their names.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "core/log.h"
#include "olvexcomm_version.h"
#include "scratch.h"

using namespace ox;
using namespace olvextest;

namespace {
const char kModule[] = "olvexcomm.test";

class LogTest : public testing::Test {
protected:
    void SetUp() override {
        // The test's own name keeps the folders apart, so what one test leaves behind is not read
        // by another.
        folder_ = Join(ScratchFolder(), std::string("log-") + testing::UnitTest::GetInstance()->current_test_info()->name());
        RemoveTree(folder_);
        SetLogLevel(1);
    }
    // The level outlives the fixture, so a test that turned logging off would silence the ones
    // after it.
    void TearDown() override { SetLogLevel(1); }
    std::string TodayFile() const { return Join(folder_, std::string(kModule) + "." + TodayStamp()); }
    std::string folder_;
};

// The header is date and time with milliseconds, a number of at least five digits, and the
// version. The dots of the version are escaped, as they would otherwise match any character.
const std::string kHeader = R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d:\d{3}\]\[\d{5,}\]\[v)" +
                            std::regex_replace(std::string(OLVEXCOMM_VERSION_STRING), std::regex(R"(\.)"), R"(\.)") +
                            R"(\])";
}  // namespace

TEST_F(LogTest, LineHasHeaderPaddedLabelTextAndCrLf) {
    LogPrint(folder_.c_str(), kModule, 1, "ReaderAsyncOpen", 1, " IN");
    std::string text = ReadFile(TodayFile());
    // The label is filled with spaces to 25 characters: 15 for the name and 10 spaces here.
    EXPECT_TRUE(std::regex_match(text, std::regex(kHeader + R"(\[ReaderAsyncOpen          \] IN\r\n)"))) << text;
}

// The third argument asks for the header and the fifth for the line end. The four calls therefore
// build up one file: a, b and c share a line, since only the call with c ends it, and d follows
// with neither header nor line end.
TEST_F(LogTest, LongLabelInFullAndNoBracketsWithoutLabel) {
    const std::string label30(30, 'L');
    LogWrite(folder_.c_str(), kModule, 0, label30.c_str(), 0, "a", 1);
    LogWrite(folder_.c_str(), kModule, 0, "", 0, "b", 1);
    LogWrite(folder_.c_str(), kModule, 0, nullptr, 1, "c", 1);
    // Only a flag equal to 1 acts.
    LogWrite(folder_.c_str(), kModule, 2, nullptr, 2, "d", 1);
    EXPECT_EQ(ReadFile(TodayFile()), "[" + label30 + "]abc\r\nd");
}

TEST_F(LogTest, NothingWhenLevelNotPositiveOrTextEmpty) {
    for (int level : {0, -1}) {
        SetLogLevel(level);
        LogPrint(folder_.c_str(), kModule, 1, "Label", 1, " IN");
        EXPECT_FALSE(Exists(folder_)) << level;
    }
    SetLogLevel(1);
    LogPrint(folder_.c_str(), kModule, 1, "Label", 1, "%s", "");
    EXPECT_FALSE(Exists(folder_));
}

TEST_F(LogTest, RawLineInThreePieces) {
    LogTarget t{};
    SetLogFolder(t, folder_.c_str());
    std::snprintf(t.module, sizeof t.module, "%s", kModule);
    // The length is given because the bytes contain a NUL, which would otherwise end the string
    // after one character.
    const std::string bytes("\x02\0Z\x03", 4);
    LogRaw(t, "ReaderAsyncSerialRead", bytes.data(), 4, " OUT [%d, ", 4);
    LogRaw(t, "ReaderAsyncSerialRead", bytes.data(), 0, " OUT [%d, ", 0);
    std::string text = ReadFile(TodayFile());
    size_t headers = 0;
    const std::regex header(kHeader);
    for (std::sregex_iterator it(text.begin(), text.end(), header), e; it != e; ++it) ++headers;
    EXPECT_EQ(headers, 2u);
    // The headers hold the current time, so they are replaced by "H" to let the rest be compared
    // exactly. A length of 0 still gives a complete line with nothing after the comma.
    EXPECT_EQ(std::regex_replace(text, std::regex(kHeader), "H"),
              "H[ReaderAsyncSerialRead    ] OUT [4, " + bytes + "]\r\n"
              "H[ReaderAsyncSerialRead    ] OUT [0, ]\r\n");
}

// Receive threads and the POS's calls log to the same file at once: every
// line, raw lines of three pieces too, must come out whole.
TEST_F(LogTest, LinesFromThreadsAtOnceStayWhole) {
    LogTarget t{};
    SetLogFolder(t, folder_.c_str());
    std::snprintf(t.module, sizeof t.module, "%s", kModule);
    constexpr int kThreads = 4, kLines = 300;
    std::vector<std::thread> threads;
    for (int id = 0; id < kThreads; ++id) {
        // The target is shared by reference and outlives the threads, which are joined below. The
        // id is copied, as the loop goes on changing its own.
        threads.emplace_back([&t, id] {
            // Each thread writes its own letter, 'a' for 0 to 'd' for 3, so a line shows whose
            // bytes it carries.
            const std::string bytes(40, char('a' + id));
            for (int i = 0; i < kLines; ++i) {
                if (i % 2 == 0)
                    LogRaw(t, "Thread", bytes.data(), static_cast<int32_t>(bytes.size()), " OUT [%d, ", id);
                else
                    LogLine(t, "Thread", " LINE [%d, %s]", id, bytes.c_str());
            }
        });
    }
    for (std::thread& th : threads) th.join();
    const std::string text = ReadFile(TodayFile());
    const std::regex line(kHeader + R"(\[Thread                   \] (OUT|LINE) \[([0-3]), ([a-d]{40})\]\r\n)");
    size_t whole = 0, at = 0, broken = 0, mixed = 0;
    for (std::sregex_iterator it(text.begin(), text.end(), line), e; it != e; ++it) {
        const std::smatch& m = *it;
        // The search skips over text that does not match, so a damaged line shows up as a gap
        // between the end of one match and the start of the next.
        if (static_cast<size_t>(m.position(0)) != at) ++broken;  // text between lines
        // A line may have the right form and still carry another thread's bytes: id 2 must come
        // with 40 times 'c'.
        if (m.str(3) != std::string(40, char('a' + std::stoi(m.str(2))))) ++mixed;
        at = static_cast<size_t>(m.position(0) + m.length(0));
        ++whole;
    }
    EXPECT_EQ(broken, 0u);
    EXPECT_EQ(mixed, 0u);
    // The gap check above only sees text before a match; this one catches a damaged piece at the
    // very end.
    EXPECT_EQ(at, text.size());
    EXPECT_EQ(whole, static_cast<size_t>(kThreads * kLines));
}

TEST_F(LogTest, CreatesNestedFoldersLevelByLevel) {
    std::string nested = Join(Join(folder_, "logs"), "pos");
    LogPrint(nested.c_str(), kModule, 0, nullptr, 1, "x");
    EXPECT_TRUE(Exists(Join(folder_, "logs")));
    EXPECT_EQ(ReadFile(Join(nested, std::string(kModule) + "." + TodayStamp())), "x\r\n");
}

TEST_F(LogTest, LongTextIsCutAt4095Characters) {
    std::string big(5000, 'y');
    LogPrint(folder_.c_str(), kModule, 0, nullptr, 0, "%s", big.c_str());
    EXPECT_EQ(ReadFile(TodayFile()), std::string(4095, 'y'));
}

TEST_F(LogTest, SystemErrorTextWithoutItsLineEnd) {
    LogSysError(folder_.c_str(), kModule, 0, nullptr, 1, -2);
    std::string text = ReadFile(TodayFile());
    // The code is written without its sign and filled to five digits, so -2 becomes 00002.
    EXPECT_EQ(text.rfind(" ERR [00002: ", 0), 0u) << text;
    EXPECT_EQ(text.substr(text.size() - 3), "]\r\n");
    EXPECT_EQ(text.find("\r\n"), text.size() - 2) << "the system text's own CR LF is cut";
    EXPECT_GT(text.size(), std::string(" ERR [00002: ]\r\n").size());
}

// The longest folder accepted has 259 characters. A refused one leaves the old folder in place
// instead of a shortened path.
TEST_F(LogTest, FolderRefusedWhenTooLong) {
    LogTarget t{"keep", "m"};
    EXPECT_FALSE(SetLogFolder(t, std::string(260, 'x').c_str()));
    EXPECT_STREQ(t.folder, "keep");
    EXPECT_TRUE(SetLogFolder(t, std::string(259, 'x').c_str()));
    EXPECT_EQ(std::string(t.folder), std::string(259, 'x'));
}

// The files are all written just now, so the deletion of old40 shows that the date in the name
// counts and not the file's own time. A file goes when its age is greater than the given days. The
// keepers stay whatever the limit: their endings are no digits, only seven digits, or eight that
// form no date.
TEST_F(LogTest, DeleteOldJudgesTheDateSuffixOnly) {
    LogPrint(folder_.c_str(), kModule, 0, nullptr, 0, "today");
    const std::string old40 = "olvexcomm.pad." + DateStamp(40);
    const std::string old10 = "olvexcomm.reader." + DateStamp(10);
    const std::string before1970 = "olvexcomm.cat.19600101";
    const std::string keepers[] = {"olvexcomm.reader.log", "notes.txt", "x.2023010", "x.00000000"};
    for (const std::string& n : {old40, old10, before1970}) WriteFile(Join(folder_, n), "x");
    for (const std::string& n : keepers) WriteFile(Join(folder_, n), "x");

    EXPECT_EQ(LogDeleteOld(folder_.c_str(), 30), 0);
    EXPECT_FALSE(Exists(Join(folder_, old40)));
    EXPECT_TRUE(Exists(Join(folder_, old10)));
    EXPECT_TRUE(Exists(TodayFile()));
    EXPECT_TRUE(Exists(Join(folder_, before1970)));

    // The calls go from the mildest limit to the strictest, because each one needs the files the
    // one before has left.
    LogDeleteOld(folder_.c_str(), 0);  // today's file is a fraction of a day old
    EXPECT_FALSE(Exists(TodayFile()));
    EXPECT_FALSE(Exists(Join(folder_, old10)));
    EXPECT_TRUE(Exists(Join(folder_, before1970)));

    // An age of 0 is not greater than 0, so the file outlived the call before; it is greater than
    // -1, so it goes now.
    LogDeleteOld(folder_.c_str(), -1);  // an unrepresentable date has age 0
    EXPECT_FALSE(Exists(Join(folder_, before1970)));
    for (const std::string& n : keepers) EXPECT_TRUE(Exists(Join(folder_, n))) << n;
}

TEST_F(LogTest, DeleteOldReportsAnUnlistableFolder) {
    EXPECT_LT(LogDeleteOld(Join(folder_, "missing").c_str(), 30), 0);
}

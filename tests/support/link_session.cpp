/*
 * Fixture for a family of asynchronous serial exports, reached through the table exports_ so that
 * one set of checks serves several modules. SetUp opens a serial pair and directs logging to the
 * module's own folder; TearDown closes the port and restores the default folder.
 */
#include "link_session.h"

#include <cstdio>

#include "reader_session.h"
#include "scratch.h"

namespace olvextest {

void LinkTest::SetUp() {
    std::string why;
    if (!OpenSerialPair(exports_.pairIndex, &pair, &why)) GTEST_SKIP() << why;
    // Set before the assertions, because TearDown also runs after a failed or skipped SetUp and
    // must restore the log folder once it may have changed.
    set_ = true;
    // A folder of its own, so that no other test meets the family's logs.
    ASSERT_EQ(exports_.logPath(LogFolder().c_str()), 0);
    ASSERT_EQ(exports_.serialPort(pair.port, 9600), 0);
}

void LinkTest::TearDown() {
    if (!set_) return;  // skipped: the family was never touched
    exports_.close();
    exports_.logPath(DefaultLogFolder().c_str());
}

Captured LinkTest::Next(int ms) {
    Captured c;
    // A failed wait gives an empty Captured, whatever Next wrote.
    if (!window.Next(&c, ms)) c = Captured{};
    return c;
}

void LinkTest::CheckOpenTwiceCloseTwice() {
    EXPECT_EQ(exports_.close(), OLVEX_E_PORT_NOT_OPEN);
    ASSERT_EQ(exports_.open(window.handle()), 0);
    EXPECT_EQ(exports_.open(window.handle()), OLVEX_E_PORT_ALREADY_OPEN);
    EXPECT_EQ(exports_.close(), 0);
    EXPECT_EQ(exports_.close(), OLVEX_E_PORT_NOT_OPEN);
    const std::string log = LogText();
    auto line = [&](const char* name, const char* text) {
        char label[64];
        // Names are left-aligned and padded to 25 characters inside the brackets; the log search
        // needs that exact spacing.
        std::snprintf(label, sizeof label, "[%-25s]%s", (std::string(exports_.prefix) + name).c_str(), text);
        return std::string(label);
    };
    for (const std::string& l : {line("AsyncOpen", " I_N ["), line("AsyncOpen", " OUT [0]"),
                                 line("AsyncOpen", " OUT [-1247]"), line("AsyncClose", " I N"),
                                 line("AsyncClose", " OUT [0]"), line("AsyncClose", " OUT [-6]"),
                                 line("AsyncSerialRead", " RUN"), line("AsyncSerialRead", " FIN")})
        EXPECT_NE(log.find(l), std::string::npos) << l;
}

std::string LinkTest::LogFolder() const { return Join(ScratchFolder(), std::string(exports_.module) + "-logs"); }

std::string LinkTest::LogText() const { return ReadDailyLog(LogFolder(), exports_.module); }

}  // namespace olvextest

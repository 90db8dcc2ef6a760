#include "link_session.h"

#include "reader_session.h"
#include "scratch.h"

namespace olvextest {

void LinkTest::SetUp() {
    std::string why;
    if (!OpenSerialPair(exports_.pairIndex, &pair, &why)) GTEST_SKIP() << why;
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
    if (!window.Next(&c, ms)) c = Captured{};
    return c;
}

std::string LinkTest::LogFolder() const { return Join(ScratchFolder(), std::string(exports_.module) + "-logs"); }

std::string LinkTest::LogText() const { return ReadFile(Join(LogFolder(), std::string(exports_.module) + "." + TodayStamp())); }

}  // namespace olvextest

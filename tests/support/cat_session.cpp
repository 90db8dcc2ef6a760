/*
 * Readies the CAT library on a serial pair, with the test playing the device end. SetUp sends the
 * log to a scratch folder, then sets the port; TearDown closes and puts the default log folder
 * back.
 */
#include "cat_session.h"

#include <cstdio>

#include "reader_session.h"
#include "scratch.h"

namespace olvextest {

std::string CatLogFolder() { return Join(ScratchFolder(), "cat-logs"); }

void RemoveDefaultApprovalLog() {
    for (int daysAgo : {0, 1})
        RemoveTree(Join(Join(ScratchFolder(), "olvexcomm"), "olvexcomm.approval." + DateStamp(daysAgo)));
}

std::string CatLogText(const char* module) {
    return ReadDailyLog(CatLogFolder(), module);
}

std::string LoopbackDestination(uint16_t port) { return CatDestination("127.0.0.1", port); }

void CatTest::SetUp() {
    std::string why;
    if (!OpenSerialPair(kCatPair, &pair, &why)) GTEST_SKIP() << why;
    set_ = true;
    ASSERT_EQ(CATLogPath(CatLogFolder().c_str()), 0);
    ASSERT_EQ(CATSerialPort(pair.port, 9600), 0);
}

void CatTest::TearDown() {
    // gtest runs TearDown after a skipped SetUp too; set_ is then still false and nothing needs
    // closing.
    if (!set_) return;
    CATAsyncClose();
    CATLogPath(DefaultLogFolder().c_str());
}

Bytes CatTest::Say(const Bytes& bytes, int waitMs) {
    EXPECT_TRUE(pair.device->Write(bytes));
    return pair.device->Read(waitMs, 150);
}

}  // namespace olvextest

// A device family of the plain kind (set-up, open, close, its own log
// folder) on a serial pair with a message window, for the tests of the
// SPDCAT and QR reader exports.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "message_capture.h"
#include "olvexcomm.h"
#include "serial_pair.h"

namespace olvextest {

struct LinkExports {
    int32_t(OLVEX_CALL* serialPort)(int32_t, int32_t);
    int32_t(OLVEX_CALL* open)(OLVEX_WINDOW);
    int32_t(OLVEX_CALL* close)(void);
    int32_t(OLVEX_CALL* logPath)(const char*);
    const char* module;  // log file prefix, "olvexcomm.spdcat"
    const char* prefix;  // of the export names and labels, "SPDCAT"
    int pairIndex;
};

class LinkTest : public testing::Test {
protected:
    explicit LinkTest(const LinkExports& e) : exports_(e) {}

    void SetUp() override;
    void TearDown() override;
    void OpenAsync() { ASSERT_EQ(exports_.open(window.handle()), 0); }

    // The next message, or one with message 0 when none came in time.
    Captured Next(int ms = 3000);
    // The family's log of the day, in its own folder.
    std::string LogText() const;
    // Close without open, open twice, close twice: their results and the
    // traces of every one, the thread's last line among them.
    void CheckOpenTwiceCloseTwice();

    SerialPair pair;
    MessageWindow window;

private:
    std::string LogFolder() const;

    LinkExports exports_;
    bool set_ = false;
};

}  // namespace olvextest

// A card reader on a serial pair, opened asynchronously with a message
// window, for the tests of the reader exports.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "message_capture.h"
#include "olvexcomm.h"
#include "serial_pair.h"

namespace olvextest {

// Where the reader tests keep the reader's logs; the default log folder.
std::string ReaderLogFolder();
std::string DefaultLogFolder();

class ReaderTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!OpenSerialPair(0, &pair, &why)) GTEST_SKIP() << why;
        set_ = true;
        // A folder of its own, so that no other test meets the reader's logs.
        ASSERT_EQ(ReaderLogPath(ReaderLogFolder().c_str()), 0);
        ASSERT_EQ(ReaderSerialPort(pair.port, 9600), 0);
        ASSERT_EQ(ReaderPortInfoRecv(0), 0);
    }
    void TearDown() override {
        if (!set_) return;  // skipped: the reader was never touched
        ReaderAsyncClose();
        ReaderPortInfoRecv(0);
        ReaderLogPath(DefaultLogFolder().c_str());
    }
    void OpenAsync() { ASSERT_EQ(ReaderAsyncOpen(window.handle()), 0); }

    // The next message, or one with message 0 when none came in time.
    Captured Next(int ms = 3000) {
        Captured c;
        if (!window.Next(&c, ms)) c = Captured{};
        return c;
    }

    SerialPair pair;
    MessageWindow window;

private:
    bool set_ = false;
};

// The day's reader log in ReaderLogFolder().
std::string ReaderLogText();

}  // namespace olvextest

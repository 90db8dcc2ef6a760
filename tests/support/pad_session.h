// A pad on a serial pair, with a message window, for the tests of the pad
// exports.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "message_capture.h"
#include "olvexcomm.h"
#include "serial_pair.h"

namespace olvextest {

// The pad's serial pair: one per device family.
constexpr int kPadPairIndex = 2;

// Where the pad tests keep the pad's logs.
std::string PadLogFolder();
// The day's pad log in PadLogFolder().
std::string PadLogText();
std::string DefaultPadLogFolder();

class PadTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!OpenSerialPair(kPadPairIndex, &pair, &why)) GTEST_SKIP() << why;
        set_ = true;
        ASSERT_EQ(PadLogPath(PadLogFolder().c_str()), 0);
        ASSERT_EQ(PadSerialPort(pair.port, 9600), 0);
    }
    void TearDown() override {
        if (!set_) return;
        PadAsyncClose();
        PadLogPath(DefaultPadLogFolder().c_str());
    }
    void OpenAsync() { ASSERT_EQ(PadAsyncOpen(window.handle()), 0); }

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

}  // namespace olvextest

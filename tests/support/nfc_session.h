// An NFC reader on the second serial pair, for the tests of the NFC
// exports.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "message_capture.h"
#include "olvexcomm.h"
#include "serial_pair.h"

namespace olvextest {

constexpr int kNfcPairIndex = 1;

std::string NfcLogFolder();
// The day's NFC reader log in NfcLogFolder().
std::string NfcLogText();

class NfcTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void OpenAsync() { ASSERT_EQ(NFCReaderAsyncOpen(window.handle()), 0); }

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

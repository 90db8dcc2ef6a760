// The CAT terminal on a serial pair (pair 3; the CAT emulator on pair 4),
// with a message window, and the CAT's wire shapes for the tests.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "message_capture.h"
#include "olvexcomm.h"
#include "serial_pair.h"

namespace olvextest {

constexpr int kCatPair = 3;
constexpr int kCatEmulatorPair = 4;

std::string CatLogFolder();
// Relays log into the approval log of the default folder, which other
// suites expect to find as they left it: removed after a relay test.
void RemoveDefaultApprovalLog();
// The day's log of a CAT module ("olvexcomm.cat", "olvexcomm.catEmulator").
std::string CatLogText(const char* module = "olvexcomm.cat");

// The 21-byte destination message for a loopback port (zero padded).
std::string LoopbackDestination(uint16_t port);

class CatTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void OpenAsync() { ASSERT_EQ(CATAsyncOpen(window.handle()), 0); }
    // The next message, or one with message 0 when none came in time.
    Captured Next(int ms = 3000) {
        Captured c;
        if (!window.Next(&c, ms)) c = Captured{};
        return c;
    }
    // Writes bytes as the CAT and returns what the library answers.
    Bytes Say(const Bytes& bytes, int waitMs = 1500);
    Bytes Say(const std::string& text, int waitMs = 1500) { return Say(ToBytes(text), waitMs); }

    SerialPair pair;
    MessageWindow window;

private:
    bool set_ = false;
};

}  // namespace olvextest

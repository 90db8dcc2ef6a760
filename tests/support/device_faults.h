// The fault matrix of the families that speak device frames (card reader,
// NFC reader, pad): one family on a serial pair with a message window, the
// device's faults, and the checks every row makes (what was posted, that
// nothing else was, and that the family closes, opens and works again).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "message_capture.h"
#include "olvexcomm.h"
#include "serial_pair.h"

namespace olvextest {

struct FaultFamily {
    const char* name;
    int pairIndex;
    uint32_t base;
    int32_t (*setUp)(int32_t port);  // log folder and port; 0
    void (*tearDown)();
    int32_t(OLVEX_CALL* open)(OLVEX_WINDOW window);  // the family's exports
    int32_t(OLVEX_CALL* close)();
    // Two replies the family delivers as data, and their messages.
    uint8_t code1;
    uint32_t message1;
    uint8_t code2;
    uint32_t message2;
};

// One posted message as a row expects it: data null means a trouble
// report (lParam 0, wParam as given); else the slot's bytes and a NUL.
struct Want {
    uint32_t message;
    int32_t wParam;
    const char* data;
};

struct FaultRow;

class DeviceFaults : public testing::Test {
public:
    explicit DeviceFaults(const FaultFamily& family) : family_(family) {}
    void SetUp() override;
    void TearDown() override;

    const FaultFamily& family() const { return family_; }
    Bytes Reply1() const;  // code1 "0123456789"
    Bytes Reply2() const;  // code2 "st"
    Want Got1() const { return Want{family_.message1, 10, "0123456789"}; }
    Want Got2() const { return Want{family_.message2, 2, "st"}; }
    Want Trouble(int32_t wParam) const { return Want{family_.base, wParam, nullptr}; }

    void Send(const Bytes& b);
    void SendPieces(const Bytes& b, size_t cut);  // two writes, 60 ms apart
    // The next message must be w (within seconds).
    void ExpectNext(const Want& w);
    // Nothing more is posted for a while.
    void ExpectQuiet();
    // Every message within ms is a trouble report with one of the wParams;
    // at least one came.
    void ExpectOnlyTrouble(int ms, const std::vector<int32_t>& wParams);
    // The device end closed: the pseudo-terminal hangs up.
    void Unplug();
    // The row closes the family itself (0 expected).
    void CloseNow();
    // Close, open (on a new line after Unplug) and a good reply delivered.
    void ExpectWorksAgain();
    // Each row in turn: its feed, its wants, quiet, works again.
    void RunRows(const std::vector<FaultRow>& rows);

    SerialPair pair;
    MessageWindow window;

private:
    const FaultFamily& family_;
    bool set_ = false;
    bool closed_ = false;
};

// A row of a family's table: what the device does, what the window must
// get in order (nothing else), and whether the row needs a line that can
// hang up (not under Wine: there socat holds both pseudo-terminals and the
// library's end never sees the device end go).
struct FaultRow {
    const char* name;
    void (*feed)(DeviceFaults& t);
    std::vector<Want> wants;
    bool hangUp = false;
};

// The rows every family shares whose results are alike; a family's table
// adds its own around them.
void FeedTrickle(DeviceFaults& t);
void FeedSplitEverywhere(DeviceFaults& t);
void FeedMergedSplitEverywhere(DeviceFaults& t);
void FeedUnplugMidFrame(DeviceFaults& t);
void FeedNoiseFlood(DeviceFaults& t);

}  // namespace olvextest

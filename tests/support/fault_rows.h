// The fault matrix of the link families (CAT, CAT emulator, SPDCAT, QR
// reader): one family open on a serial pair, the faults a line can bring
// (unplugged, trickled, noise), and the check each row ends with: the
// family closes, opens and serves a good message again.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "message_capture.h"
#include "olvexcomm.h"
#include "serial_pair.h"

namespace olvextest {

struct LinkFamily {
    const char* module;  // log file prefix, "olvexcomm.cat"
    int pairIndex;
    int32_t (*logPath)(const char* folder);
    int32_t (*serialPort)(int32_t port);  // at 9600 baud
    int32_t (*open)(OLVEX_WINDOW window);
    int32_t (*close)();
};

// A message a row expects: a report (lParam 0) or data (lParam the
// library's buffer: the bytes and a NUL).
struct Want {
    uint32_t message;
    int32_t wParam;
    Bytes data;
    bool report;
};
inline Want DataMsg(uint32_t message, const Bytes& b) { return {message, static_cast<int32_t>(b.size()), b, false}; }
inline Want ReportMsg(uint32_t message, int32_t code) { return {message, code, {}, true}; }

// Line noise of a fixed seed.
Bytes Noise(size_t n, uint32_t seed);

class FaultRows : public testing::Test {
protected:
    explicit FaultRows(const LinkFamily& f) : family_(f) {}
    void SetUp() override;
    void TearDown() override;

    // The device end closed while the family holds its port, as a cable
    // pulled out.  Natively only: on Wine the pairs are socat links held
    // for the whole run, and closing the test's end leaves socat holding
    // both pseudo-terminals, so the library's end never sees a hang-up.
    void Unplug();
    // A new line for the same port number; the family must close and
    // open to reach it.
    void Plug();
    // Each byte its own read: gaps longer than the port's 30 ms interval.
    void Trickle(const Bytes& b, int gapMs = 50);
    // Writes noise for about ms in small pieces; returns what was written.
    Bytes Flood(int ms, uint32_t seed);
    // The library's answers on the device end, read until quiet.
    Bytes Answer(int waitMs = 1500) { return pair.device->Read(waitMs, 150); }
    // The next message, or one with message 0 when none came in time.
    Captured Next(int ms = 5000);
    // The next messages are these, in order.
    void Expect(const std::vector<Want>& wants, const std::string& row);
    // No message within 400 ms.
    void ExpectNothingMore(const std::string& row);
    // Close and open again: both 0.
    void Reopen();
    std::string LogText() const;

    SerialPair pair;
    MessageWindow window;

private:
    std::string LogFolder() const;

    LinkFamily family_;
    bool set_ = false;
};

#if defined(_WIN32)
#define OLVEXTEST_NATIVE_LINE_ONLY(what)                                                              \
    GTEST_SKIP() << what << ": the Wine serial pairs are socat links held for the whole run; closing " \
                            "the test's COM end leaves the library's end connected to socat"
#else
#define OLVEXTEST_NATIVE_LINE_ONLY(what) \
    do {                                 \
    } while (0)
#endif

// The process's CPU seconds while ms pass (the test's thread asleep): a
// receive thread that spins on a failing port shows here.
double CpuSecondsWhile(int ms);

// How often what occurs in text.
size_t CountOf(const std::string& text, const std::string& what);

}  // namespace olvextest

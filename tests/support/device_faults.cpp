#include "device_faults.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace olvextest {

namespace {
using Clock = std::chrono::steady_clock;
void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Deadlines for a loaded machine: a message is waited for in seconds.
constexpr int kMessageWaitMs = 5000;
constexpr int kQuietMs = 400;

std::string Describe(const Captured& c) {
    char b[96];
    std::snprintf(b, sizeof b, "message %u wParam %ld lParam %s", c.message, static_cast<long>(c.signedWParam()),
                  c.lParam == 0 ? "0" : "set");
    return std::string(b) + " data \"" + c.data + "\"";
}
}  // namespace

void DeviceFaults::SetUp() {
    std::string why;
    if (!OpenSerialPair(family_.pairIndex, &pair, &why)) GTEST_SKIP() << why;
    set_ = true;
    ASSERT_EQ(family_.setUp(pair.port), 0);
    ASSERT_EQ(family_.open(window.handle()), 0);
}

void DeviceFaults::TearDown() {
    if (!set_) return;
    family_.close();
    family_.tearDown();
}

Bytes DeviceFaults::Reply1() const { return MakeFrame(family_.code1, "0123456789"); }
Bytes DeviceFaults::Reply2() const { return MakeFrame(family_.code2, "st"); }

void DeviceFaults::Send(const Bytes& b) { ASSERT_TRUE(pair.device->Write(b)); }

void DeviceFaults::SendPieces(const Bytes& b, size_t cut) {
    if (cut > 0) Send(Bytes(b.begin(), b.begin() + cut));
    // Longer than the port's 30 ms interval: the library reads the pieces
    // apart (or together, on a slow machine; both must work).
    Pause(60);
    if (cut < b.size()) Send(Bytes(b.begin() + cut, b.end()));
}

void DeviceFaults::ExpectNext(const Want& w) {
    Captured c;
    ASSERT_TRUE(window.Next(&c, kMessageWaitMs)) << "no message " << w.message;
    EXPECT_EQ(c.message, w.message) << Describe(c);
    EXPECT_EQ(c.signedWParam(), w.wParam) << Describe(c);
    if (w.data == nullptr) {
        EXPECT_EQ(c.lParam, 0) << Describe(c);
    } else {
        EXPECT_NE(c.lParam, 0) << Describe(c);
        EXPECT_EQ(c.data, w.data);
        EXPECT_TRUE(c.nulAfter);
    }
}

void DeviceFaults::ExpectQuiet() {
    for (const Captured& c : window.Collect(kQuietMs)) ADD_FAILURE() << "also posted: " << Describe(c);
}

void DeviceFaults::ExpectOnlyTrouble(int ms, const std::vector<int32_t>& wParams) {
    std::vector<Captured> got = window.Collect(ms);
    EXPECT_FALSE(got.empty()) << "no trouble report";
    for (const Captured& c : got) {
        bool known = false;
        for (int32_t w : wParams) known = known || c.signedWParam() == w;
        EXPECT_TRUE(c.message == family_.base && c.lParam == 0 && known) << Describe(c);
    }
}

void DeviceFaults::Unplug() { pair.device.reset(); }

void DeviceFaults::CloseNow() {
    ASSERT_EQ(family_.close(), 0);
    closed_ = true;
}

void DeviceFaults::ExpectWorksAgain() {
    if (!closed_) ASSERT_EQ(family_.close(), 0);
    closed_ = false;
    if (!pair.device) {  // unplugged: the device comes back on a new line
        std::string why;
        ASSERT_TRUE(OpenSerialPair(family_.pairIndex, &pair, &why)) << why;
        ASSERT_EQ(family_.setUp(pair.port), 0);
    }
    ASSERT_EQ(family_.open(window.handle()), 0);
    Send(Reply1());
    ExpectNext(Got1());
}

void DeviceFaults::RunRows(const std::vector<FaultRow>& rows) {
    for (const FaultRow& row : rows) {
        SCOPED_TRACE(std::string(family_.name) + ": " + row.name);
        if (row.hangUp && UnderWine()) {
            std::printf("[ SKIPPED ROW ] %s: %s: under Wine the line is a socat pair that keeps both ends open, "
                        "so the library never sees the device end go\n",
                        family_.name, row.name);
            continue;
        }
        row.feed(*this);
        for (const Want& w : row.wants) ExpectNext(w);
        if (!closed_) ExpectQuiet();
        ExpectWorksAgain();
        if (HasFatalFailure()) return;
    }
}

void FeedTrickle(DeviceFaults& t) {
    for (uint8_t b : t.Reply1()) {
        t.Send(Bytes{b});
        Pause(40);
    }
}

void FeedSplitEverywhere(DeviceFaults& t) {
    const Bytes f = t.Reply1();
    for (size_t cut = 1; cut < f.size(); ++cut) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        t.SendPieces(f, cut);
        t.ExpectNext(t.Got1());
    }
}

void FeedMergedSplitEverywhere(DeviceFaults& t) {
    const Bytes both = Concat({t.Reply1(), t.Reply2()});
    for (size_t cut = 0; cut < both.size(); ++cut) {  // 0: both in one write
        SCOPED_TRACE("cut at " + std::to_string(cut));
        t.SendPieces(both, cut);
        t.ExpectNext(t.Got1());
        t.ExpectNext(t.Got2());
    }
}

void FeedUnplugMidFrame(DeviceFaults& t) {
    const Bytes f = t.Reply1();
    t.Send(Bytes(f.begin(), f.begin() + 4));
    Pause(300);
    t.Unplug();
    // Failed reads, counted: one report per 31 of them, for as long as the
    // family stays open.
    t.ExpectOnlyTrouble(1500, {0});
    t.CloseNow();
    // What came before the close went in is of the same kind.
    for (const Captured& c : t.window.Collect(kQuietMs))
        EXPECT_TRUE(c.message == t.family().base && c.wParam == 0 && c.lParam == 0) << Describe(c);
}

void FeedNoiseFlood(DeviceFaults& t) {
    // About 1 KB/s for 3 s, a device's rate at 9600 baud.  No ETX among
    // the bytes, so that no frame can pass by chance; STX and lengths of
    // every size are there.
    uint32_t x = 0x2545F491u;
    const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < end) {
        Bytes chunk(32);
        for (uint8_t& b : chunk) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<uint8_t>(x >> 24);
            if (b == 0x03) b = 0x02;
        }
        t.Send(chunk);
        Pause(30);
    }
    // The reports of the noise, up to the drop of a frame it began and
    // never finished.
    t.ExpectOnlyTrouble(2500, {0, -1, -2, -4, -5});
    t.Send(t.Reply1());
    t.ExpectNext(t.Got1());
}

}  // namespace olvextest

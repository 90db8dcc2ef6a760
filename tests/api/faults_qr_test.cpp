// The QR reader's fault matrix: each row a fault of the line, the bursts
// it must give, nothing else, and the reader posting a good code after a
// close and an open.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "fault_rows.h"
#include "olvexcomm.h"

using namespace olvextest;

namespace {
const LinkFamily kQr{"olvexcomm.qr", 6, [](const char* f) { return QRLogPath(f); },
                     [](int32_t p) { return QRSerialPort(p, 9600); }, [](OLVEX_WINDOW w) { return QRAsyncOpen(w); },
                     [] { return QRAsyncClose(); }};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

Want Scan(const Bytes& b) { return DataMsg(OLVEX_MSG_QR, b); }
Want Scan(const std::string& s) { return Scan(ToBytes(s)); }
}  // namespace

class QrFaults : public FaultRows {
protected:
    QrFaults() : FaultRows(kQr) {}

    void WorksAgain() {
        Reopen();
        ASSERT_TRUE(pair.device->Write(ToBytes("GOOD-8809876543210")));
        Expect({Scan("GOOD-8809876543210")}, "after the row");
        ExpectNothingMore("after the row");
        EXPECT_TRUE(Answer(100).empty()) << "nothing is written to a scanner";
    }
};

TEST_F(QrFaults, UnpluggedMidBurstPostsWhatCame) {
    OLVEXTEST_NATIVE_LINE_ONLY("unplugging");
    ASSERT_TRUE(pair.device->Write(ToBytes("PART-OF-A-CODE")));
    Pause(100);
    Unplug();
    // The failed read ends the burst (or the quiet did, first): one
    // message, then failed reads without a spin.
    Expect({Scan("PART-OF-A-CODE")}, "unplugged");
    EXPECT_LT(CpuSecondsWhile(1500), 0.5);
    EXPECT_TRUE(window.Collect(100).empty());
    Plug();
    WorksAgain();
}

TEST_F(QrFaults, TrickledOneByteAtATimeIsOneCode) {
    Trickle(ToBytes("8801234567"), 40);
    Expect({Scan("8801234567")}, "trickled");
    ExpectNothingMore("trickled");
    WorksAgain();
}

TEST_F(QrFaults, SplitAtEveryPositionAndMergedIsOneCode) {
    const std::string code = "QR-CODE-0123456789";
    for (size_t k = 1; k < code.size(); ++k) {
        ASSERT_TRUE(pair.device->Write(ToBytes(code.substr(0, k))));
        Pause(20);
        ASSERT_TRUE(pair.device->Write(ToBytes(code.substr(k))));
        Expect({Scan(code)}, "split at " + std::to_string(k));
    }
    // Two codes without the quiet between them are one burst.
    ASSERT_TRUE(pair.device->Write(ToBytes("FIRST")));
    ASSERT_TRUE(pair.device->Write(ToBytes("SECOND")));
    Expect({Scan("FIRSTSECOND")}, "merged");
    ExpectNothingMore("split");
    WorksAgain();
}

TEST_F(QrFaults, NoCheckSoEveryByteValueIsPassedOn) {
    // Nothing to check on a scanner's line: NULs and high bytes arrive as
    // they were sent, counted in wParam.
    const Bytes code{'A', 0x00, 0xFF, 0x02, 0x03, 0x0D, 0x0A, 'Z'};
    ASSERT_TRUE(pair.device->Write(code));
    Expect({Scan(code)}, "binary");
    ExpectNothingMore("binary");
    WorksAgain();
}

TEST_F(QrFaults, LineLongerThanTheBufferAcrossReadsIsCut) {
    const Bytes line = Noise(5000, 7);
    for (size_t at = 0; at < line.size(); at += 1000) {
        ASSERT_TRUE(pair.device->Write(Bytes(line.begin() + at, line.begin() + at + 1000)));
        Pause(20);
    }
    Expect({Scan(Bytes(line.begin(), line.begin() + 4096))}, "long line");
    ExpectNothingMore("long line");
    WorksAgain();
}

TEST_F(QrFaults, NoiseFloodIsPostedInOrderAndCutThenACode) {
    const Bytes noise = Flood(3000, 0x9F);
    // One burst while the noise keeps coming (more if the writer stalled
    // for the quiet time): each a piece of the noise in order, cut at 4096.
    size_t at = 0;
    bool cut = false;
    for (const Captured& m : window.Collect(1500)) {
        ASSERT_EQ(m.message, static_cast<uint32_t>(OLVEX_MSG_QR));
        ASSERT_LE(m.wParam, 4096u);
        ASSERT_EQ(m.data.size(), m.wParam);
        EXPECT_TRUE(m.nulAfter);
        const std::string rest(noise.begin() + static_cast<long>(at), noise.end());
        const size_t found = rest.find(m.data);
        ASSERT_NE(found, std::string::npos) << "a burst that is no piece of the noise";
        if (!cut) EXPECT_EQ(found, 0u) << "bytes lost between bursts";
        at += found + m.data.size();
        cut = m.wParam == 4096;
    }
    EXPECT_GT(at, 0u) << "no burst posted";
    ASSERT_TRUE(pair.device->Write(ToBytes("AFTER-THE-NOISE")));
    Expect({Scan("AFTER-THE-NOISE")}, "after the noise");
    ExpectNothingMore("after the noise");
    WorksAgain();
}

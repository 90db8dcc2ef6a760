/*
 * Checks the receive side of the SPDCAT protocol on byte arrays alone, with no port or thread.
 * SpdcatFrameCheck classifies the bytes at the front of a buffer, and NextStep turns such a buffer
 * into one event, a code and the number of bytes to remove. LogView makes the printable copy with
 * card or message contents masked. The cases fix how these behave on partial, damaged and
 * oversized input, since a serial line can cut the stream anywhere.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cat/spdcat_frame.h"
#include "core/frame.h"
#include "serial_pair.h"
#include "spdcat_wire.h"

using namespace ox;
using namespace ox::spdcat;
using olvextest::Bytes;
using olvextest::Concat;
using olvextest::SpdcatFrame;
using olvextest::SpdcatRun;

namespace {
Bytes NoEtx(Bytes f) {
    // The ETX is third from the end, before two trailer bytes. The frame is taken by value, so the
    // caller's copy stays intact.
    f[f.size() - 3] = 0x04;
    return f;
}
}  // namespace

TEST(SpdcatFrameCheck, Results) {
    // The length field is the body plus 2 and the whole frame is the field plus 4: 3, 5 and 9
    // here. The ETX therefore sits at index length + 1, which for length 0 is the length field
    // itself, not the 0x03 behind it.
    const Bytes nine = SpdcatFrame("abc");  // 02 00 05 'abc' 03 t t
    ASSERT_EQ(nine.size(), 9u);
    const Bytes longer = SpdcatFrame(std::string(20, 'x'));
    struct Case {
        const char* name;
        Bytes bytes;
        // No verdict falls below nine bytes: eight stray bytes still count as incomplete, and a
        // ninth makes them a missing STX.
        int expected;
    } cases[] = {
        {"eight bytes with STX", Bytes(nine.begin(), nine.end() - 1), kFrameIncomplete},
        {"eight stray bytes", Bytes(8, 0x41), kFrameIncomplete},
        {"nine bytes, no STX", Bytes(9, 0x41), kFrameNoStx},
        {"frame of nine", nine, kFrameValid},
        {"third-last not ETX", NoEtx(nine), kFrameNoEtx},
        {"part of a longer frame", Bytes(longer.begin(), longer.begin() + 12), kFrameIncomplete},
        {"frame and more", Concat({nine, Bytes{0x02}}), kFrameTrailing},
        // The leading frame's ETX is tested even with bytes behind it.
        {"frame without ETX and more", Concat({NoEtx(nine), nine}), kFrameNoEtx},
        {"length 0 and more", Bytes{0x02, 0x00, 0x00, 0x03, 0, 0, 0, 0, 0}, kFrameNoEtx},
        {"trailer bytes are not examined", SpdcatFrame("abc", 0x03, 0x02), kFrameValid},
    };
    for (const Case& c : cases) EXPECT_EQ(SpdcatFrameCheck(c.bytes.data(), c.bytes.size()), c.expected) << c.name;
}

TEST(SpdcatFrameCheck, EverySplitOfAFrameIsIncompleteUntilTheEnd) {
    const Bytes f = SpdcatFrame("0123456789 body of a frame");
    // Starts at 0, so an empty buffer is incomplete too.
    for (size_t cut = 0; cut < f.size(); ++cut) EXPECT_EQ(SpdcatFrameCheck(f.data(), cut), kFrameIncomplete) << cut;
    EXPECT_EQ(SpdcatFrameCheck(f.data(), f.size()), kFrameValid);
}

TEST(SpdcatNextStep, WhatTheReceiveThreadDoes) {
    const Bytes frame = SpdcatFrame("abc");
    // A length of 5002 cannot fit the 4096-byte buffer, so waiting for the rest would never end.
    const Bytes big = SpdcatFrame(std::string(5000, 'x'));
    struct Case {
        const char* name;
        Bytes bytes;
        bool full;
        Event event;
        // Zero unless something went wrong: -15 for a NAK run, -1 for bytes without STX, -2 for a
        // frame too long and -4 for a missing ETX.
        int32_t code;
        // Bytes to take off the front; 0 leaves them all in place until more arrive. After too
        // long a frame it stops at the next STX, so 40 bytes go and the good frame behind them
        // survives.
        size_t consume;
        bool dropWaiting;
    } cases[] = {
        {"ACK run", SpdcatRun(kAck), false, Event::AckRun, 0, 4, false},
        {"ACK run then a frame", Concat({SpdcatRun(kAck), frame}), false, Event::AckRun, 0, 4, false},
        {"NAK run", SpdcatRun(kNak), false, Event::NakRun, -15, 4, false},
        {"NAK run then more", Concat({SpdcatRun(kNak), frame}), false, Event::NakRun, -15, 4, false},
        {"three ACK bytes wait", Bytes(3, kAck), false, Event::Wait, 0, 0, false},
        {"frame", frame, false, Event::Frame, 0, 9, false},
        {"frame then more", Concat({frame, Bytes{0x02, 0x00}}), false, Event::Frame, 0, 9, false},
        {"stray byte before a frame: up to the STX", Concat({Bytes{0x41}, frame}), false, Event::Trouble, -1, 1, false},
        {"no STX anywhere: all", Bytes(12, 0x41), false, Event::Trouble, -1, 12, false},
        {"no ETX: all", Concat({NoEtx(frame), frame}), false, Event::Trouble, -4, 18, false},
        {"eight bytes with STX wait", Bytes(frame.begin(), frame.end() - 1), false, Event::Wait, 0, 0, false},
        // Its length field tells at once: up to the next STX.
        {"frame longer than the buffer, its length read", Bytes(big.begin(), big.begin() + 3), false, Event::Trouble, -2, 3, false},
        {"frame longer than the buffer, a frame behind", Concat({Bytes(big.begin(), big.begin() + 40), frame}), false,
         Event::Trouble, -2, 40, false},
        {"frame longer than the buffer, full", Bytes(big.begin(), big.begin() + 4096), true, Event::Trouble, -2, 4096, false},
    };
    for (const Case& c : cases) {
        // One call yields one event. An ACK run with a frame behind it takes 4 bytes and leaves
        // the frame for the next call.
        Step s = NextStep(c.bytes.data(), c.bytes.size(), c.full);
        EXPECT_EQ(s.event, c.event) << c.name;
        EXPECT_EQ(s.code, c.code) << c.name;
        EXPECT_EQ(s.consume, c.consume) << c.name;
        EXPECT_EQ(s.dropWaiting, c.dropWaiting) << c.name;
    }
}

TEST(SpdcatLogView, FrameBodiesAndOtherBytesAreMasked) {
    struct Case {
        const char* name;
        Bytes bytes;
        // Masking replaces byte for byte, so lengths match. STX, length, ETX and trailer stay
        // visible; 0x06 is shown at the front of a buffer but masked when it follows a frame.
        std::string shown;
    } cases[] = {
        {"frame", SpdcatFrame("4111", 0x4B, 0x21), std::string("\x02\x00\x06****\x03K!", 10)},
        {"frame and more", Concat({SpdcatFrame("12"), Bytes{0x31, 0x06}}), std::string("\x02\x00\x04**\x03K!**", 10)},
        {"part of a frame", Bytes{0x02, 0x00, 0x09, 0x34, 0x31}, std::string("\x02\x00\x09**", 5)},
        {"runs and text", Bytes{0x06, 0x15, 0x34, 0x31}, std::string("\x06\x15**", 4)},
    };
    for (const Case& c : cases) {
        // A byte LogView skips stays '?' and fails the comparison.
        std::string shown(c.bytes.size(), '?');
        LogView(c.bytes.data(), c.bytes.size(), 0, c.bytes.size(), reinterpret_cast<uint8_t*>(&shown[0]));
        EXPECT_EQ(shown, c.shown) << c.name;
        // Piece by piece gives the same.
        std::string pieces(c.bytes.size(), '?');
        for (size_t at = 0; at < c.bytes.size(); at += 3) {
            size_t n = std::min<size_t>(3, c.bytes.size() - at);
            // The whole buffer is passed with an offset, because whether a byte is masked depends
            // on where its frame began. Ten bytes go as 3, 3, 3 and 1.
            LogView(c.bytes.data(), c.bytes.size(), at, n, reinterpret_cast<uint8_t*>(&pieces[at]));
        }
        EXPECT_EQ(pieces, c.shown) << c.name;
    }
}

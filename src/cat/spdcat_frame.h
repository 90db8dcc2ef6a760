// The SPDCAT terminal's wire: frames with a binary length and a two-byte
// trailer, and runs of four ACK or NAK bytes.
//
//   STX, LEN (2 bytes big-endian), body (LEN - 2 bytes), ETX, trailer (2)
//
// The whole frame is LEN + 4 bytes, as a device frame (FrameSize); the
// trailer is not examined.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox::spdcat {

constexpr size_t kMinFrame = 9;
constexpr size_t kRunLength = 4;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;

// The frame checker's results (those of the device frame checker):
// 0 one whole frame; 1 no STX; 2 incomplete; 3 a whole frame with more
// bytes behind it; 4 no ETX at LEN + 1.  Fewer than 9 bytes are
// incomplete.  The ETX of a frame with bytes behind it is tested too.
int SpdcatFrameCheck(const uint8_t* bytes, size_t count);

// What the receive thread does with the bytes it holds.
enum class Event {
    Wait,     // keep the bytes and read more
    AckRun,   // 1426
    NakRun,   // 1424 with -15
    Frame,    // 1425 with the frame, then the ACK run back
    Trouble,  // 1424 with code
};

struct Step {
    Event event;
    int32_t code;       // Trouble: -1 no STX, -4 no ETX, -2 a frame longer than the buffer
    size_t consume;     // bytes that leave the front of the buffer (the frame's length for Frame)
    bool dropWaiting;   // also drop the bytes of the port read that did not fit the buffer
};

// The next step for count held bytes; full when the buffer has no room
// left.  After a missing STX the bytes up to the next STX go; after a
// missing ETX all held bytes go (the length cannot be trusted).
Step NextStep(const uint8_t* bytes, size_t count, bool full);

// Bytes [from, from + n) of count bytes as the log may show them, into
// out: of a frame its STX, length, ETX and trailer, every other byte as
// '*' (the body may carry card data); of other bytes only ACK and NAK.
void LogView(const uint8_t* bytes, size_t count, size_t from, size_t n, uint8_t* out);

}  // namespace ox::spdcat

// Wire frames of the serial devices and the CRC of approval telegrams.
//
// Device frame (card reader, NFC reader, pad):
//   STX, LEN (2 bytes big-endian, data length + 2), CMD, DATA, ETX, LRC
// CAT frame:
//   STX, LEN (4 ASCII digits, data length + 1), DATA, ETX, LRC
// LRC is the XOR of every byte from offset 1 through the ETX.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr size_t kFrameBufferSize = 4096;
constexpr size_t kDeviceFrameMaxData = kFrameBufferSize - 6;

// Results of the frame checkers.
enum FrameCheckResult : int {
    kFrameValid = 0,
    kFrameNoStx = 1,
    kFrameIncomplete = 2,
    kFrameTrailing = 3,  // a complete frame followed by more bytes
    kFrameNoEtx = 4,
    kFrameBadLrc = 5,
};

void FramePutLength(uint8_t* dst, uint32_t value);
uint8_t FrameLrc(const uint8_t* bytes, size_t count);
int FrameCheck(const uint8_t* bytes, size_t count);
// The whole size (LEN + 4) of the device frame that begins at frame, of
// which 3 bytes must be readable.
size_t FrameSize(const uint8_t* frame);
// The offset of the first STX after the first byte, or count when none:
// how many bytes to drop after a "no STX" check to reach the next frame.
size_t NextStx(const uint8_t* bytes, size_t count);
int CatFrameCheck(const uint8_t* bytes, size_t count);
constexpr size_t kShortFrameSize = 6;
// The 6-byte pen-position frame: marker 0xB1 at 1, ETX at 4, XOR of 1..4 at 5.
bool IsShortFrame(const uint8_t* bytes, size_t count);
// CRC-16/XMODEM.
uint16_t Crc16(const uint8_t* bytes, size_t count);

// Builds one device frame in a zeroed 4096-byte buffer, wiped when the
// builder goes.  Data beyond the 4090 bytes a frame can carry marks the
// frame as overflowed: Finish() then yields 0 and nothing may be sent.
class DeviceFrame {
public:
    explicit DeviceFrame(uint8_t command);
    ~DeviceFrame();
    DeviceFrame(const DeviceFrame&) = delete;
    DeviceFrame& operator=(const DeviceFrame&) = delete;

    DeviceFrame& Byte(uint8_t b);
    DeviceFrame& Bytes(const void* p, size_t n);
    // The text up to its NUL, at most max characters; a null text adds
    // nothing.  Without max, a text that does not fit overflows the frame.
    DeviceFrame& Text(const char* s, size_t max = kUnclipped);
    static constexpr size_t kUnclipped = ~size_t{0};
    DeviceFrame& Repeat(char c, size_t n);

    // Appends ETX, sets LEN and the LRC; the whole frame's size, or 0 when
    // the data overflowed.
    size_t Finish();
    const uint8_t* data() const { return buf_; }
    bool overflowed() const { return overflow_; }

private:
    uint8_t buf_[kFrameBufferSize];
    size_t n_;
    bool overflow_;
    bool finished_;
};

}  // namespace ox

/*
 * Checks received bytes against the two wire frame layouts and builds outgoing device frames. Both
 * checkers work out the announced size and share one tail that compares it with the bytes held. A
 * builder starts behind four header bytes, takes its data through Bytes, and gets its length and
 * LRC only in Finish, which must run before the buffer is sent.
 */
#include "core/frame.h"

#include <cstdlib>
#include <cstring>

#include "core/wipe.h"

namespace ox {

void FramePutLength(uint8_t* dst, uint32_t value) {
    dst[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
    dst[1] = static_cast<uint8_t>(value & 0xFF);
}

uint8_t FrameLrc(const uint8_t* bytes, size_t count) {
    uint8_t x = 0;
    for (size_t i = 0; i < count; ++i) x ^= bytes[i];
    return x;
}

namespace {
// Shared tail of both checkers once the announced frame size is known.
int CheckTail(const uint8_t* bytes, size_t count, size_t frameSize) {
    // ETX and LRC are tested only when the size matches exactly. With more bytes behind it, even a
    // damaged frame yields kFrameTrailing, so a caller that cares must check the leading frame
    // itself.
    if (count < frameSize) return kFrameIncomplete;
    if (count > frameSize) return kFrameTrailing;
    if (bytes[count - 2] != kEtx) return kFrameNoEtx;
    return bytes[count - 1] == FrameLrc(bytes + 1, count - 2) ? kFrameValid : kFrameBadLrc;
}

// The four length characters of a CAT frame read as text, as atoi would:
// leading blanks and a sign accepted, reading stops at the first non-digit.
long CatLength(const uint8_t* p) {
    char text[5];
    std::memcpy(text, p, 4);
    text[4] = '\0';
    return std::strtol(text, nullptr, 10);
}
}  // namespace

int FrameCheck(const uint8_t* bytes, size_t count) {
    if (count < 3) return kFrameIncomplete;
    if (bytes[0] != kStx) return kFrameNoStx;
    // LEN covers code, data and ETX; STX, the two length bytes and the LRC add 4. LEN 5 is a
    // 9-byte frame with three data bytes.
    size_t len = size_t{bytes[1]} * 256 + bytes[2];
    return CheckTail(bytes, count, len + 4);
}

size_t FrameSize(const uint8_t* frame) { return (size_t{frame[1]} << 8 | frame[2]) + 4; }

size_t NextStx(const uint8_t* bytes, size_t count) {
    for (size_t i = 1; i < count; ++i)
        if (bytes[i] == kStx) return i;
    return count;
}

int CatFrameCheck(const uint8_t* bytes, size_t count) {
    if (count < 3) return kFrameIncomplete;
    if (bytes[0] != kStx) return kFrameNoStx;
    if (count < 5) return kFrameIncomplete;  // the four length digits are not all in yet
    // Here LEN covers data and ETX only, so STX, four digits and LRC add 6: "0011" announces 17
    // bytes.
    long size = CatLength(bytes + 1) + 6;
    // A negative length announces fewer bytes than are held already.
    if (size < static_cast<long>(count) && size < 5) return kFrameTrailing;
    return CheckTail(bytes, count, static_cast<size_t>(size));
}

bool IsShortFrame(const uint8_t* bytes, size_t count) {
    if (count < 6) return false;
    return bytes[1] == 0xB1 && bytes[4] == kEtx &&
           bytes[5] == static_cast<uint8_t>(bytes[1] ^ bytes[2] ^ bytes[3] ^ bytes[4]);
}

namespace {
struct Crc16Table {
    uint16_t v[256];
    constexpr Crc16Table() : v{} {
        for (int i = 0; i < 256; ++i) {
            uint16_t c = static_cast<uint16_t>(i << 8);
            // The byte enters at the top of the register because this CRC takes the highest bit
            // first.
            for (int k = 0; k < 8; ++k)
                c = static_cast<uint16_t>((c & 0x8000) ? (c << 1) ^ 0x1021 : (c << 1));
            v[i] = c;
        }
    }
};
constexpr Crc16Table kCrc16;
}  // namespace

uint16_t Crc16(const uint8_t* bytes, size_t count) {
    uint16_t crc = 0;
    for (size_t i = 0; i < count; ++i)
        crc = static_cast<uint16_t>((crc << 8) ^ kCrc16.v[((crc >> 8) ^ bytes[i]) & 0xFF]);
    return crc;
}

DeviceFrame::DeviceFrame(uint8_t command) : buf_{}, n_(4), overflow_(false), finished_(false) {
    buf_[0] = kStx;
    buf_[3] = command;
}

DeviceFrame::~DeviceFrame() { Wipe3(buf_, sizeof buf_); }

DeviceFrame& DeviceFrame::Bytes(const void* p, size_t n) {
    if (finished_ || n == 0) return *this;
    // Two bytes stay reserved for ETX and LRC. As n_ starts at 4 and never passes this limit, the
    // subtraction cannot wrap. A null p is ignored without marking an overflow.
    if (p == nullptr || n > kFrameBufferSize - 2 - n_) {
        overflow_ = overflow_ || p != nullptr;
        return *this;
    }
    std::memcpy(buf_ + n_, p, n);
    n_ += n;
    return *this;
}

DeviceFrame& DeviceFrame::Byte(uint8_t b) { return Bytes(&b, 1); }

DeviceFrame& DeviceFrame::Text(const char* s, size_t max) {
    if (s == nullptr) return *this;
    // One character past the frame's room is enough to overflow it.
    if (max > kDeviceFrameMaxData + 1) max = kDeviceFrameMaxData + 1;
    size_t n = 0;
    while (n < max && s[n] != '\0') ++n;
    return Bytes(s, n);
}

DeviceFrame& DeviceFrame::Repeat(char c, size_t n) {
    for (size_t i = 0; i < n; ++i) Byte(static_cast<uint8_t>(c));
    return *this;
}

size_t DeviceFrame::Finish() {
    if (overflow_) return 0;
    if (!finished_) {
        buf_[n_++] = kEtx;
        // n_ already counts the ETX: three data bytes make it 8, so LEN is 5. The length must be
        // in place first, since the LRC covers it.
        FramePutLength(buf_ + 1, static_cast<uint32_t>(n_ - 3));
        buf_[n_] = FrameLrc(buf_ + 1, n_ - 1);
        ++n_;
        finished_ = true;
    }
    return n_;
}

}  // namespace ox

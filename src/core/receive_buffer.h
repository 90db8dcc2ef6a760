// The 4096-byte accumulation buffer of a receive loop.  A read may bring
// more bytes than the space left after the held ones; those wait, in read
// order, and are taken in place of the next port read, so no byte is lost
// and nothing passes the buffer.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/serial.h"

namespace ox {

class ReceiveBuffer {
public:
    static constexpr size_t kSize = 4096;

    ReceiveBuffer();
    ~ReceiveBuffer();
    ReceiveBuffer(const ReceiveBuffer&) = delete;
    ReceiveBuffer& operator=(const ReceiveBuffer&) = delete;

    // Bytes waiting from an earlier read are moved in first; otherwise one
    // SerialRead.  The SerialRead result (or the count moved).
    int32_t Fill(platform::PortHandle handle);
    // Fill's two halves, for a pass driven without a port: the bytes
    // waiting from an earlier read (moved in: their count), or, when none
    // wait, one read's n bytes (at most kSize).
    size_t waiting() const { return aheadCount_; }
    size_t TakeWaiting();
    void TakeRead(const uint8_t* in, size_t n);
    const uint8_t* data() const { return held_; }
    size_t count() const { return count_; }
    bool full() const { return count_ == kSize; }

    // Removes n bytes from the front.
    void Consume(size_t n);
    // Drops the held bytes (wiped); bytes still waiting are kept.  The
    // room behind the held bytes is never written: it stays wiped.
    void Reset();
    // Drops the held and the waiting bytes (wiped).
    void Discard();

private:
    size_t Take(const uint8_t* p, size_t n);

    uint8_t held_[kSize];
    size_t count_;
    uint8_t ahead_[kSize];
    size_t aheadCount_;
};

}  // namespace ox

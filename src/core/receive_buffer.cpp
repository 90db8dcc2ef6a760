/*
 * Gathers port bytes in held_ for a receive loop to parse and parks what does not fit in ahead_.
 * Both counts stay within kSize, and bytes that leave either array are wiped behind the move.
 */
#include "core/receive_buffer.h"

#include <cstring>

#include "core/wipe.h"

namespace ox {

ReceiveBuffer::ReceiveBuffer() : held_{}, count_(0), ahead_{}, aheadCount_(0) {}

ReceiveBuffer::~ReceiveBuffer() { Discard(); }

size_t ReceiveBuffer::Take(const uint8_t* p, size_t n) {
    size_t room = kSize - count_;
    size_t k = n < room ? n : room;
    std::memcpy(held_ + count_, p, k);
    count_ += k;
    return k;
}

size_t ReceiveBuffer::TakeWaiting() {
    // With 4000 bytes held and 200 waiting, 96 move in and 104 stay. When held_ is full nothing
    // moves and the result is 0, so the caller has to Consume or Reset before more can arrive.
    size_t k = Take(ahead_, aheadCount_);
    std::memmove(ahead_, ahead_ + k, aheadCount_ - k);
    aheadCount_ -= k;
    Wipe3(ahead_ + aheadCount_, k);
    return k;
}

void ReceiveBuffer::TakeRead(const uint8_t* in, size_t n) {
    size_t k = Take(in, n);
    aheadCount_ = n - k;
    // Overwrites ahead_ from its start, so this may run only when no bytes wait; Fill makes sure
    // by draining them first.
    std::memcpy(ahead_, in + k, aheadCount_);
}

int32_t ReceiveBuffer::Fill(platform::PortHandle handle) {
    if (aheadCount_ > 0) return static_cast<int32_t>(TakeWaiting());
    uint8_t in[kSize];
    int32_t r = SerialRead(handle, in);
    if (r > 0) {
        TakeRead(in, static_cast<size_t>(r));
        Wipe3(in, static_cast<size_t>(r));
    }
    return r;
}

void ReceiveBuffer::Consume(size_t n) {
    // Clamped so that the subtraction below cannot wrap around.
    if (n > count_) n = count_;
    std::memmove(held_, held_ + n, count_ - n);
    count_ -= n;
    Wipe3(held_ + count_, n);
}

void ReceiveBuffer::Reset() {
    Wipe3(held_, count_);
    count_ = 0;
}

void ReceiveBuffer::Discard() {
    Reset();
    Wipe3(ahead_, sizeof ahead_);
    aheadCount_ = 0;
}

}  // namespace ox

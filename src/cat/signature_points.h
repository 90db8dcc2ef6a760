// The pen positions of the signature being written on the CAT, in arrival
// order.  Filled by the CAT's receive thread (and the blocking read), read
// by the bitmap export on the caller's thread, kept across connections.
// No lock: the points are relaxed atomics, as a clear from the caller may
// meet a point the thread is adding.
#pragma once
#include <atomic>
#include <cstdint>

namespace ox::cat {

constexpr int32_t kSignaturePointMax = 8192;

struct SignaturePoints {
    int32_t x[kSignaturePointMax];
    int32_t y[kSignaturePointMax];
    // Published after the point's values, so a reader never sees a count
    // past what is written.
    std::atomic<int32_t> count{0};
};

extern SignaturePoints& gSignature;

// Appends a point; once the store holds 8192, further points are dropped
// (false) until it is cleared.
bool AddSignaturePoint(int32_t x, int32_t y);
void ClearSignaturePoints();
int32_t SignaturePointCount();
// The first count points (count as SignaturePointCount gave it).
void CopySignaturePoints(int32_t count, int32_t* x, int32_t* y);

}  // namespace ox::cat

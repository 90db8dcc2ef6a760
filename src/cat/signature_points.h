// The pen positions of the signature being written on the CAT, in arrival
// order.  Filled by the CAT's receive thread (and the blocking read), read
// by the bitmap export on the caller's thread, kept across connections.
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

}  // namespace ox::cat

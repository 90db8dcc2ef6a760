#include "cat/signature_points.h"

#include <cstring>

namespace ox::cat {

SignaturePoints& gSignature = *new SignaturePoints();

bool AddSignaturePoint(int32_t x, int32_t y) {
    int32_t n = gSignature.count.load(std::memory_order_relaxed);
    if (n < 0 || n >= kSignaturePointMax) return false;
    gSignature.x[n] = x;
    gSignature.y[n] = y;
    gSignature.count.store(n + 1, std::memory_order_release);
    return true;
}

void ClearSignaturePoints() {
    gSignature.count.store(0, std::memory_order_release);
    std::memset(gSignature.x, 0, sizeof gSignature.x);
    std::memset(gSignature.y, 0, sizeof gSignature.y);
}

int32_t SignaturePointCount() { return gSignature.count.load(std::memory_order_acquire); }

}  // namespace ox::cat

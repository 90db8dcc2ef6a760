/*
 * Holds one signature in fixed arrays shared between threads. Adding a point writes its values
 * first and then raises the count; a reader loads the count first and copies no more than that
 * many points.
 */
#include "cat/signature_points.h"


namespace ox::cat {

SignaturePoints& gSignature = *new SignaturePoints();

bool AddSignaturePoint(int32_t x, int32_t y) {
    int32_t n = gSignature.count.load(std::memory_order_relaxed);
    if (n < 0 || n >= kSignaturePointMax) return false;
    __atomic_store_n(&gSignature.x[n], x, __ATOMIC_RELAXED);
    __atomic_store_n(&gSignature.y[n], y, __ATOMIC_RELAXED);
    gSignature.count.store(n + 1, std::memory_order_release);
    return true;
}

void ClearSignaturePoints() {
    // The count drops before the values are zeroed, so a reader that sees 0 copies nothing.
    gSignature.count.store(0, std::memory_order_release);
    for (int32_t i = 0; i < kSignaturePointMax; ++i) {
        __atomic_store_n(&gSignature.x[i], 0, __ATOMIC_RELAXED);
        __atomic_store_n(&gSignature.y[i], 0, __ATOMIC_RELAXED);
    }
}

void CopySignaturePoints(int32_t count, int32_t* x, int32_t* y) {
    // A larger count is cut at the array size; the rest of the output stays unwritten.
    for (int32_t i = 0; i < count && i < kSignaturePointMax; ++i) {
        x[i] = __atomic_load_n(&gSignature.x[i], __ATOMIC_RELAXED);
        y[i] = __atomic_load_n(&gSignature.y[i], __ATOMIC_RELAXED);
    }
}

int32_t SignaturePointCount() { return gSignature.count.load(std::memory_order_acquire); }

}  // namespace ox::cat

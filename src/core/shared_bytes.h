// Bytes that one thread fills while another may read them at the same
// time, by design: the reply slots and rings a receive thread refills
// while the POS program copies the last reply from its window procedure.
// No lock guards them; each byte is moved as a relaxed atomic, so a reader
// sees every byte either old or new, as before, and the order between
// bytes is not promised.  Both sides copy through these.
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox {

inline void SharedStore(void* dst, const void* src, size_t n) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    for (size_t i = 0; i < n; ++i) __atomic_store_n(d + i, s[i], __ATOMIC_RELAXED);
}

inline void SharedLoad(void* dst, const void* src, size_t n) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    for (size_t i = 0; i < n; ++i) d[i] = __atomic_load_n(s + i, __ATOMIC_RELAXED);
}

inline void SharedFill(void* dst, uint8_t value, size_t n) {
    uint8_t* d = static_cast<uint8_t*>(dst);
    for (size_t i = 0; i < n; ++i) __atomic_store_n(d + i, value, __ATOMIC_RELAXED);
}

inline uint8_t SharedByte(const void* p, size_t i) {
    return __atomic_load_n(static_cast<const uint8_t*>(p) + i, __ATOMIC_RELAXED);
}

inline void SetSharedByte(void* p, size_t i, uint8_t value) {
    __atomic_store_n(static_cast<uint8_t*>(p) + i, value, __ATOMIC_RELAXED);
}

}  // namespace ox

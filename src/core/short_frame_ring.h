// The ring of short frames a receive thread keeps (pad: the two data bytes
// of each; CAT: the whole six-byte frame).  The posted lParam points at an
// entry, which stays valid until the ring comes round to it again.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/shared_bytes.h"

namespace ox {

template <size_t EntrySize>
class ShortFrameRing {
public:
    static constexpr uint32_t kEntries = 4096;

    // Stores the entry at the write index (back to 0 once it reached 4096)
    // and advances it: the stored entry.
    const uint8_t* Store(const uint8_t* bytes) {
        uint32_t i = index_.load(std::memory_order_relaxed);
        if (i >= kEntries) i = 0;
        uint8_t* e = entries_[i];
        SharedStore(e, bytes, EntrySize);  // the window may be copying an older entry
        index_.store(i + 1, std::memory_order_relaxed);
        return e;
    }
    void Clear() {
        SharedFill(entries_, 0, sizeof entries_);
        index_.store(0, std::memory_order_relaxed);
    }
    uint32_t index() const { return index_.load(std::memory_order_relaxed); }
    const uint8_t* entry(uint32_t i) const { return entries_[i % kEntries]; }

private:
    uint8_t entries_[kEntries][EntrySize] = {};
    // Atomic: a window copying the last entry with the byte after it (as
    // it would a slot's NUL) reads into this while the thread moves on.
    std::atomic<uint32_t> index_{0};
};

}  // namespace ox

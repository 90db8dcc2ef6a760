// The ring of short frames a receive thread keeps (pad: the two data bytes
// of each; CAT: the whole six-byte frame).  The posted lParam points at an
// entry, which stays valid until the ring comes round to it again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ox {

template <size_t EntrySize>
class ShortFrameRing {
public:
    static constexpr uint32_t kEntries = 4096;

    // Stores the entry at the write index (back to 0 once it reached 4096)
    // and advances it: the stored entry.
    const uint8_t* Store(const uint8_t* bytes) {
        if (index_ >= kEntries) index_ = 0;
        uint8_t* e = entries_[index_];
        std::memcpy(e, bytes, EntrySize);
        ++index_;
        return e;
    }
    void Clear() {
        std::memset(entries_, 0, sizeof entries_);
        index_ = 0;
    }
    uint32_t index() const { return index_; }
    const uint8_t* entry(uint32_t i) const { return entries_[i % kEntries]; }

private:
    uint8_t entries_[kEntries][EntrySize] = {};
    uint32_t index_ = 0;
};

}  // namespace ox

// The receive-stream target's input: which family's pass, the sizes of the
// port reads, then the bytes the device sends.
//
//   byte 0   family (low bits, see Family) and 0x80 for the port-name prefix
//   byte 1   k - 1: how many read sizes follow (1 to 8)
//   k bytes  read sizes, used in turn: below 0xC0 that many bytes (0 is a
//            read that brought none), else (v - 0xBF) * 64 bytes; when
//            all are 0 the last counts as 1
//   rest     the byte stream
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace olvexfuzz {

enum class Family : uint8_t { kReader, kNfc, kPad, kCat, kEmulator, kSpdcat, kQr };
constexpr int kFamilies = 7;
constexpr uint8_t kPortPrefixFlag = 0x80;

struct StreamInput {
    Family family = Family::kReader;
    bool portPrefix = false;
    std::vector<size_t> reads;  // at least one size
    const uint8_t* bytes = nullptr;
    size_t count = 0;
};

inline size_t ReadSize(uint8_t v) { return v < 0xC0 ? v : static_cast<size_t>(v - 0xBF) * 64; }

inline StreamInput ParseStream(const uint8_t* data, size_t size) {
    StreamInput in;
    size_t at = 0;
    const uint8_t head = size > 0 ? data[at++] : 0;
    in.family = static_cast<Family>((head & 0x7F) % kFamilies);
    in.portPrefix = (head & kPortPrefixFlag) != 0;
    const size_t k = 1 + (size > at ? data[at++] % 8 : 0);
    bool any = false;
    for (size_t i = 0; i < k; ++i) {
        in.reads.push_back(ReadSize(size > at ? data[at++] : 0xBF));
        any = any || in.reads.back() > 0;
    }
    if (!any) in.reads.back() = 1;  // reads that never bring a byte would never end
    in.bytes = data + at;
    in.count = size > at ? size - at : 0;
    return in;
}

// The seed form of a stream sent in reads of the sizes given (each below
// 0xC0 or a multiple of 64 up to 4096).
inline std::string EncodeStream(Family family, bool portPrefix, const std::vector<size_t>& reads,
                                const std::string& bytes) {
    std::string s;
    s += static_cast<char>(static_cast<uint8_t>(family) | (portPrefix ? kPortPrefixFlag : 0));
    s += static_cast<char>((reads.size() - 1) % 8);
    for (size_t r : reads) s += static_cast<char>(r < 0xC0 ? r : r / 64 + 0xBF);
    return s + bytes;
}

}  // namespace olvexfuzz

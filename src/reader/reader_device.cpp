/*
 * Forms a family's export names and keeps the IC reply code that a later FB card read sends. A
 * 0xD2 reply of another length, or with a value outside 1 to 7, leaves the stored code as it was.
 */
#include "reader/reader_device.h"

#include <cstdio>
#include <cstdlib>

namespace ox::reader {

Label::Label(const ReaderDevice& d, const char* readerName) {
    std::snprintf(text_, sizeof text_, "%s%s", d.labelPrefix, readerName);
}

namespace {
constexpr uint8_t kIcReply = 0xD2;
constexpr uint8_t kFallbackReply = 0xD5;

int TwoDigitValue(const uint8_t* p) {
    char t[3] = {static_cast<char>(p[0]), static_cast<char>(p[1]), '\0'};
    // "05" gives 5; bytes that do not begin with a number give 0, which the caller's range check
    // drops.
    return std::atoi(t);
}
}  // namespace

void TrackIcReplyCode(std::atomic<int32_t>& last, uint8_t code, const uint8_t* data, size_t n) {
    if (code == kIcReply && n == 2) {
        int v = TwoDigitValue(data);
        if (v >= 1 && v <= 7) last.store(v);
    }
    if (code == kFallbackReply && n >= 3) last.store(0);
}

}  // namespace ox::reader

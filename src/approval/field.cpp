/*
 * Measures, replaces and splices length-prefixed fields in bounded buffers. ReplaceField takes the
 * old size from FieldSize and leaves the rebuilding to SpliceTelegram, which keeps the telegram's
 * length in step with its bytes. WriteLength4 only writes digits.
 */
#include "approval/field.h"

#include <cstring>

#include "core/wipe.h"

namespace ox {

int32_t FieldSize(const uint8_t* buf, int32_t len, int32_t pos) {
    if (buf == nullptr || pos < 0 || pos >= len) return -1;
    int32_t n = static_cast<int8_t>(buf[pos]);
    // At pos 10 of 15 bytes, a length byte of 4 just fits and 5 is refused.
    if (n < 0 || n + 1 > len - pos) return -1;
    return n + 1;
}

bool ReplaceField(FieldTelegram& t, int32_t pos, const uint8_t* repl, int32_t n) {
    int32_t old = FieldSize(t.bytes, t.length, pos);
    return old >= 0 && SpliceTelegram(t, pos, old, repl, n);
}

bool SpliceTelegram(FieldTelegram& t, int32_t pos, int32_t old, const uint8_t* repl, int32_t n) {
    // All tests come before the first write, so a false result leaves the telegram intact.
    if (t.length < 0 || t.length > t.capacity || pos < 0 || old < 0 || old > t.length - pos) return false;
    if (pos > t.length || n < 0 || (n > 0 && repl == nullptr)) return false;
    int32_t tail = t.length - pos - old;
    if (static_cast<int64_t>(pos) + n + tail > t.capacity) return false;
    // Building in scratch lets repl point into the telegram itself and keeps a longer replacement
    // from overwriting the tail before it is copied.
    std::memcpy(t.scratch, t.bytes, static_cast<size_t>(pos));
    if (n > 0) std::memcpy(t.scratch + pos, repl, static_cast<size_t>(n));
    std::memcpy(t.scratch + pos + n, t.bytes + pos + old, static_cast<size_t>(tail));
    int32_t newLength = pos + n + tail;
    std::memcpy(t.bytes, t.scratch, static_cast<size_t>(newLength));
    // Bytes past the shorter telegram must not keep old card data.
    if (newLength < t.length) Wipe3(t.bytes + newLength, static_cast<size_t>(t.length - newLength));
    Wipe3(t.scratch, static_cast<size_t>(t.capacity));
    t.length = newLength;
    return true;
}

bool WriteLength4(uint8_t* buf, int32_t len, int32_t pos, int32_t value) {
    if (buf == nullptr || value < 0 || value > 9999 || pos < 0 || pos + 4 > len) return false;
    for (int i = 3; i >= 0; --i) {
        buf[pos + i] = static_cast<uint8_t>('0' + value % 10);
        value /= 10;
    }
    return true;
}

}  // namespace ox

/*
 * Compares, reads and writes fixed-width telegram fields; the view checks its bounds, while the
 * number helpers rely on the caller for count bytes.
 */
#include "approval/telegram_view.h"

#include <cstring>

namespace ox {

bool TelegramView::Is(int32_t off, const char* text) const {
    int32_t len = static_cast<int32_t>(std::strlen(text));
    return Has(off, len) && std::memcmp(p + off, text, static_cast<size_t>(len)) == 0;
}

bool TelegramView::IsAny(int32_t off, std::initializer_list<const char*> texts) const {
    for (const char* t : texts)
        if (Is(off, t)) return true;
    return false;
}

// *value is written only on success. Ten digits can exceed 32 bits, so count should stay at nine
// or below.
bool ParseDigits(const uint8_t* p, int32_t count, int32_t* value) {
    int32_t v = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        v = v * 10 + (p[i] - '0');
    }
    *value = v;
    return true;
}

// "  12A" gives 12; a sign ends the number at once, so "-5" gives 0.
int32_t LeadingNumber(const uint8_t* p, int32_t count) {
    int32_t i = 0;
    while (i < count && p[i] == ' ') ++i;
    int32_t v = 0;
    for (; i < count && p[i] >= '0' && p[i] <= '9'; ++i) v = v * 10 + (p[i] - '0');
    return v;
}

// 12345 in four digits becomes "2345"; a negative value becomes zeros.
void PutDigits(uint8_t* p, int32_t count, int32_t value) {
    if (value < 0) value = 0;
    for (int32_t i = count - 1; i >= 0; --i) {
        p[i] = static_cast<uint8_t>('0' + value % 10);
        value /= 10;
    }
}

}  // namespace ox

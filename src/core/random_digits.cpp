/*
 * Turns strong random bytes into decimal digits, drawing them in pools of 64 and wiping the pool
 * on both ways out.
 */
#include "core/random_digits.h"

#include <cstdint>
#include <cstring>

#include "core/wipe.h"
#include "platform/random.h"

namespace ox {

bool RandomDigits(size_t count, char* out) {
    uint8_t pool[64];
    size_t have = 0, used = 0, n = 0;
    while (n < count) {
        // Equal from the start (0 and 0), so the first pass draws the first pool; rejected bytes
        // use up the pool too.
        if (used == have) {
            if (!platform::StrongRandom(pool, sizeof pool)) {
                Wipe3(pool, sizeof pool);
                // Clears digits already written from earlier pools, so a failed call leaves no
                // partial number.
                std::memset(out, 0, count);
                return false;
            }
            have = sizeof pool;
            used = 0;
        }
        uint8_t b = pool[used++];
        if (b >= 250) continue;  // 250 = 25 * 10: keeps every digit equally likely
        out[n++] = static_cast<char>('0' + b % 10);
    }
    Wipe3(pool, sizeof pool);
    return true;
}

}  // namespace ox

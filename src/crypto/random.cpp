#include "crypto/random.h"

#include "core/wipe.h"
#include "platform/random.h"

namespace ox {

bool RandomBytes(void* out, size_t count) {
    if (count == 0) return true;
    // A passing failure of the source is retried once before giving up.
    if (platform::StrongRandom(out, count) || platform::StrongRandom(out, count)) return true;
    WipeKey(out, count);
    return false;
}

}  // namespace ox

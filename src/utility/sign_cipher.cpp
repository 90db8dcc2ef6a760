/*
 * Encrypts and decrypts sign data with DES under a working key that is itself stored encrypted
 * under a master key. Both directions first unwrap the key through WorkingSchedule and wipe the
 * schedule when done.
 */
#include "utility/sign_cipher.h"

#include <cstring>

#include "core/codec.h"
#include "core/wipe.h"
#include "crypto/des.h"

namespace ox {

namespace {

// The round keys of the entry's working key in the given mode.
void WorkingSchedule(const char* entry, const uint8_t master[8], int32_t mode, DesKey* schedule) {
    uint8_t wrapped[8] = {};
    uint8_t working[8];
    HexDecode(entry, wrapped, 8);  // entries come from the key file, always 16 digits
    // Mode 0 decrypts. The entry is unwrapped this way whatever mode the schedule is for.
    DesCryptBlock(0, wrapped, master, working);
    DesSetKey(working, mode, schedule);
    WipeKey(wrapped, sizeof wrapped);
    WipeKey(working, sizeof working);
}

}  // namespace

size_t SignEncrypt(const char* entry, const uint8_t master[8], const uint8_t* in, size_t n, uint8_t* out) {
    DesKey schedule;
    WorkingSchedule(entry, master, kDesEncrypt, &schedule);
    const size_t whole = n / 8;
    DesCryptBlocks(&schedule, in, out, whole);
    size_t length = whole * 8;
    // The rest is zero-filled to a block: 20 bytes give 24, so out needs n rounded up to 8. The
    // padding is not marked in the output.
    if (n % 8 != 0) {
        uint8_t last[8] = {};
        std::memcpy(last, in + length, n % 8);
        DesCryptBlocks(&schedule, last, out + length, 1);
        length += 8;
    }
    WipeKey(&schedule, sizeof schedule);
    return length;
}

size_t SignDecrypt(const char* entry, const uint8_t master[8], const uint8_t* in, size_t n, uint8_t* out) {
    DesKey schedule;
    WorkingSchedule(entry, master, 0, &schedule);
    DesCryptBlocks(&schedule, in, out, n / 8);
    WipeKey(&schedule, sizeof schedule);
    // An incomplete last block is ignored: 20 bytes in, 16 out.
    return n / 8 * 8;
}

}  // namespace ox

// The loaders of each key the library needs, over the key file reader.
#include "crypto/keys.h"

#include <cstdio>
#include <cstring>

#include "core/codec.h"
#include "core/wipe.h"
#include "crypto/key_file.h"

namespace ox {

namespace {

// Length of a big-endian number without its leading zero bits. For 00 01 00 01 the first non-zero
// byte is at index 1, which gives 24 bits, less seven clear top bits: 17. An all-zero field gives
// 0.
uint32_t BitsOf(const uint8_t* field, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        if (field[i] == 0) continue;
        uint32_t bits = uint32_t(width - i) * 8;
        for (uint8_t top = 0x80; (field[i] & top) == 0; top >>= 1) --bits;
        return bits;
    }
    return 0;
}

constexpr char kSign[] = "sign";

// The two public keys differ only in their field width.
template <typename Key>
bool LoadPublic(Key* out, const char* section, const LogTarget& log) {
    // Taken from the key type, so one body serves both sizes; the exponent is read into a field of
    // the same width.
    constexpr size_t width = sizeof out->modulus;
    const KeyWant wants[] = {{section, "modulus", out->modulus, width, false},
                             {section, "exponent", out->exponent, width, false}};
    bool ok = LoadKeys(wants, 2, log);
    // LoadKeys has already cleared both fields on failure; bits is set to 0 to match.
    out->bits = ok ? BitsOf(out->modulus, width) : 0;
    return ok;
}

}  // namespace

bool KeyHostPublic(RsaPublicKey* out, const LogTarget& log) {
    return LoadPublic(out, "host", log);
}

bool KeySessionPublic(RsaPublicKey2048* out, const LogTarget& log) {
    return LoadPublic(out, "session", log);
}

bool KeyReaderPrivate(RsaPrivateKey* out, const LogTarget& log) {
    // Whole-size numbers go into kRsaMaxLen fields, the prime-related ones into kRsaPrimeLen
    // fields. The order of the rows decides which problem the log names when there are several.
    const KeyWant wants[] = {
        {"reader", "modulus", out->modulus, kRsaMaxLen, false},
        {"reader", "publicExponent", out->publicExponent, kRsaMaxLen, false},
        {"reader", "privateExponent", out->exponent, kRsaMaxLen, false},
        {"reader", "prime1", out->prime[0], kRsaPrimeLen, false},
        {"reader", "prime2", out->prime[1], kRsaPrimeLen, false},
        {"reader", "exponent1", out->primeExponent[0], kRsaPrimeLen, false},
        {"reader", "exponent2", out->primeExponent[1], kRsaPrimeLen, false},
        {"reader", "coefficient", out->coefficient, kRsaPrimeLen, false},
    };
    bool ok = LoadKeys(wants, 8, log);
    out->bits = ok ? BitsOf(out->modulus, kRsaMaxLen) : 0;
    return ok;
}

bool KeyReaderMask(uint8_t out[16], const LogTarget& log) {
    // The exact flag refuses a shorter text instead of padding it with zeros: 32 digits are
    // required.
    const KeyWant want{"reader", "maskKey", out, 16, true};
    return LoadKeys(&want, 1, log);
}

bool KeySignMaster(uint8_t out[8], const LogTarget& log) {
    const KeyWant want{kSign, "masterKey", out, 8, true};
    return LoadKeys(&want, 1, log);
}

namespace {

// The table, and the master key when master is not null, in one read.
bool LoadSignTable(uint8_t* master, char out[kSignTableEntries][kSignEntryText], const LogTarget& log) {
    uint8_t raw[kSignTableEntries][8];
    // Holds "key", two digits and a NUL. The wants keep pointers into this array, so it must
    // outlive the LoadKeys call.
    char names[kSignTableEntries][6];
    // One slot more than the table for the optional master key: 100 wants at most, within the 128
    // that LoadKeys accepts.
    KeyWant wants[kSignTableEntries + 1];
    int count = 0;
    if (master != nullptr) wants[count++] = {kSign, "masterKey", master, 8, true};
    for (int i = 0; i < kSignTableEntries; ++i) {
        std::snprintf(names[i], sizeof names[i], "key%02d", i);
        wants[count++] = {kSign, names[i], raw[i], 8, true};
    }
    // All wants share one call, so a single bad entry fails the whole set and LoadKeys clears
    // master too.
    bool ok = LoadKeys(wants, count, log);
    // LoadKeys knows only the raw fields, so the text slots are filled or cleared here.
    for (int i = 0; i < kSignTableEntries; ++i) {
        if (ok)
            HexEncode(raw[i], 8, out[i]);
        else
            WipeKey(out[i], kSignEntryText);
    }
    // The binary copies are wiped on success as well, since the caller gets the text form.
    WipeKey(raw, sizeof raw);
    return ok;
}

}  // namespace

bool KeySignTable(char out[kSignTableEntries][kSignEntryText], const LogTarget& log) {
    return LoadSignTable(nullptr, out, log);
}

bool KeySignSet(uint8_t master[8], char table[kSignTableEntries][kSignEntryText], const LogTarget& log) {
    return LoadSignTable(master, table, log);
}

bool KeySignTableEntry(int index, char out[kSignEntryText], const LogTarget& log) {
    // Cleared up front, so each failing return below leaves an empty slot.
    std::memset(out, 0, kSignEntryText);
    // Checked before the name is built: the accepted range 0 to 98 gives key00 to key98, which
    // fits the six bytes of name.
    if (index < 0 || index >= kSignTableEntries) {
        LogLine(log, "KeyFile", " sign key table: no entry %d", index);
        return false;
    }
    uint8_t raw[8];
    char name[6];
    std::snprintf(name, sizeof name, "key%02d", index);
    const KeyWant want{kSign, name, raw, 8, true};
    bool ok = LoadKeys(&want, 1, log);
    if (ok) HexEncode(raw, 8, out);
    WipeKey(raw, sizeof raw);
    return ok;
}

}  // namespace ox

// Key material is configuration: it is read from the key file on every
// call, never built in, never logged.
//
// The key file is the one named by the environment variable OLVEXCOMM_KEYS,
// else olvexcomm.keys in the folder of the library file itself.  INI-style
// text; every value big-endian hexadecimal (either case):
//
//   [host]     modulus, exponent                      approval host, 1024 bits
//   [session]  modulus, exponent                      secure session host, 2048 bits
//   [reader]   modulus, publicExponent, privateExponent, prime1, prime2,
//              exponent1, exponent2, coefficient      card reader, 1024 bits
//              maskKey                                16 bytes
//   [sign]     masterKey, key00 ... key98             8 bytes each
//
// Lines starting with ';' or '#' are comments.  Integers may carry leading
// zeros but must fit their field; maskKey, masterKey and keyNN must have
// exactly their length.  Each loader returns false on a missing file,
// section or value or a malformed value, and then writes one line to log
// naming what is missing (never a key value) and leaves *out cleared.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/log.h"
#include "crypto/rsa.h"

namespace ox {

constexpr int kSignTableEntries = 99;
constexpr int kSignEntryText = 17;  // 16 upper-case hex digits and a NUL

// The key file's path.  False if no path can be formed.
bool KeyFilePath(char* out, size_t cap);

bool KeyHostPublic(RsaPublicKey* out, const LogTarget& log);
bool KeySessionPublic(RsaPublicKey2048* out, const LogTarget& log);
bool KeyReaderPrivate(RsaPrivateKey* out, const LogTarget& log);
bool KeyReaderMask(uint8_t out[16], const LogTarget& log);
// The sign-data master key as the 8 bytes of its DES key.
bool KeySignMaster(uint8_t out[8], const LogTarget& log);
// A sign-data table entry (0 to 98) as its text slot: 16 upper-case hex
// digits and a NUL, the form in which it heads sign data.  Decode it with
// HexDecode for the wrapped DES key.  An index out of range is logged and
// refused.
bool KeySignTableEntry(int index, char out[kSignEntryText], const LogTarget& log);
// All 99 entries in one read of the file.
bool KeySignTable(char out[kSignTableEntries][kSignEntryText], const LogTarget& log);
// The master key and all 99 entries in one read of the file.
bool KeySignSet(uint8_t master[8], char table[kSignTableEntries][kSignEntryText], const LogTarget& log);

}  // namespace ox

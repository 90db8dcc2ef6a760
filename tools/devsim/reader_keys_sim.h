// The reader firmware's side of the reader keys: it knows the mask key
// (from the key file's [reader] section, as the library does) and
// encrypts card data for the POS under the session key of a seed key.
#pragma once
#include <string>

namespace readersim {

// The card number of the track, padded with spaces to 32 bytes and
// encrypted with SEED-ECB under the session key hidden in seedKey (32 hex
// characters): 64 upper-case hex characters.  False when seedKey is no
// seed key or the key file has no mask key.
bool SeedEncryptedCardNumber(const std::string& seedKey, const std::string& track, std::string* hex);

}  // namespace readersim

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

// The card number of the track as DecryptPwdCardNo takes it: *keyBlock the
// hex text of a leading 00 and a fresh HIGHT key in one RSA block under
// the public half of the key file's [reader] key; *data the hex text of a
// leading 00 and the number, padded to whole blocks with a pad count,
// HIGHT-CBC encrypted under that key.  False without a [reader] key.
bool PinBlockOf(const std::string& track, std::string* keyBlock, std::string* data);

}  // namespace readersim

// The encrypted framing of the approval exchange: a fresh 16-byte session
// key wrapped with RSA under the host's public key (from the key file), the
// telegram in a SEED-CBC envelope under that key, and the answer in one.
//
// Request on the wire: "%06d" of 1 + K, "2", the K-byte RSA block,
// "%06d" of C, then C bytes of SEED-CBC (zero IV, PKCS#7) of "2" + telegram.
// Answer: six digits N and N bytes of SEED-CBC under the same key.
#pragma once
#include <cstdint>

#include "core/tcp.h"

namespace ox {

constexpr int32_t kSessionKeySize = 16;

// The plaintext answer's length in ans, or -2 (key file, RSA or SEED
// encryption failed), -4/-5 (from the exchange), -5 (count 0 or not matching
// the bytes received), -6 (SEED decryption failed).
int32_t EncryptedExchange(Socket s, const uint8_t* telegram, int32_t length, uint8_t* ans,
                          int32_t cap);

}  // namespace ox

// The encrypted framing of the approval exchange: a fresh 16-byte session
// key wrapped with RSA under the host's public key (from the key file), the
// telegram in a SEED-CBC envelope under that key, and the answer in one.
//
// Request on the wire: "%06d" of 1 + K, "2", the K-byte RSA block,
// "%06d" of C, then C bytes of SEED-CBC (zero IV, PKCS#7) of "2" + telegram.
// Answer: six digits N and N bytes of SEED-CBC under the same key.
#pragma once
#include <cstdint>

#include "approval/exchange.h"
#include "core/log.h"
#include "core/tcp.h"

namespace ox {

constexpr int32_t kSessionKeySize = 16;

// The answer as it came (got bytes: digits N and N bytes of SEED-CBC under
// key) opened into ans: the plaintext's length, or -5 (count not a number,
// 0 or not matching got), -6 (the cipher refused it, or a plaintext over
// cap; ans untouched on every failure).
using AnswerOpener = int32_t (*)(const uint8_t* key, const uint8_t* wire, int32_t got, uint8_t* ans,
                                 int32_t cap);
// The network host's answer: six digits, the plaintext as it is.
int32_t OpenHostAnswer(const uint8_t* key, const uint8_t* wire, int32_t got, uint8_t* ans, int32_t cap);
// The payment gateway's: four digits, the plaintext delivered as "%04d" of
// its length followed by the plaintext (the result counts both).
int32_t OpenPgAnswer(const uint8_t* key, const uint8_t* wire, int32_t got, uint8_t* ans, int32_t cap);

// What tells the payment-gateway host's envelope from the network host's.
struct EnvelopeFormat {
    int32_t digits;         // width of the length fields L1, L2 and the answer's N
    bool markerInEnvelope;  // "2" before the telegram inside the SEED envelope
    ExchangeFn exchange;    // sends the wire bytes, reads digits N and N bytes
    AnswerOpener open;      // what the POS receives of the answer
    const LogTarget* keyLog;  // where a missing host key is reported
};

// The plaintext answer's length in ans, or -2 (key file, RSA or SEED
// encryption failed), -4/-5 (from the exchange), -5 (count 0 or not matching
// the bytes received), -6 (SEED decryption failed, or a plaintext over cap).
int32_t EnvelopeExchange(const EnvelopeFormat& f, Socket s, const uint8_t* telegram, int32_t length,
                         uint8_t* ans, int32_t cap);

// The network host's envelope: six-digit lengths, "2" inside the envelope.
int32_t EncryptedExchange(Socket s, const uint8_t* telegram, int32_t length, uint8_t* ans,
                          int32_t cap);
// The payment gateway's: four-digit lengths, the telegram alone inside the
// envelope; the answer is delivered as "%04d" of the plaintext length
// followed by the plaintext.
int32_t EncryptedExchangePG(Socket s, const uint8_t* telegram, int32_t length, uint8_t* ans,
                            int32_t cap);

}  // namespace ox

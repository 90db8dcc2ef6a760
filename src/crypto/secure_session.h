// The secure session telegram of one customer host.  A fresh secret (the
// clock text T, 16 random digits SK and the header hash H) travels wrapped
// with the host's 2048-bit RSA key (the key file's [session] section); the
// telegram travels SEED-CBC-encrypted under DK = T ^ SK ^ H[0..15] ^
// H[16..31], and the answer comes back under DK.  Diagnostics go to the
// process's standard output, never with key bytes, card data or plaintext.
//
// Key block (294 bytes): "000288", "0200", the first 14 characters of T,
// the 10-byte identifier, "0000", the 256-byte wrapped secret; H is the
// SHA-256 of its first 38 bytes with "000000" in the length field.  Data
// block: "%06d" of 32 + n, "0201", the clock read again (14 characters),
// the identifier, "0000", n bytes of SEED-CBC (zero IV, PKCS #7).  Answer:
// six digits L, a 32-byte header, L - 32 bytes of SEED-CBC under DK.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/net.h"

namespace ox {

constexpr int32_t kSessionTelegramMax = 4080;  // its ciphertext fills 4096
constexpr int32_t kSessionCipherMax = 4096;
constexpr int32_t kSessionAnswerMax = 8192;    // 6 + L
constexpr int32_t kSessionKeyBlock = 294;
constexpr int32_t kSessionHeader = 38;
constexpr int32_t kSessionIdSize = 10;
constexpr int32_t kSessionTimeText = 16;       // "YYYYMMDDHHMMSSPP"
constexpr int32_t kSessionDigits = 16;
constexpr uint32_t kSessionWaitMs = 30000;     // connect and each receive

// The clear answer's length in answer (at least 4096 bytes); 0 when the
// telegram is over 4080 bytes (nothing sent), the connection or the
// exchange failed or timed out, or the answer's ciphertext would pass 4096
// bytes; -2 when wrapping the secret fails (nothing sent); -9 when the
// answer does not decrypt (also L below 32).
int32_t SecureSessionRequest(const char* host, uint16_t port, const uint8_t* telegram,
                             int32_t length, const uint8_t* identifier, uint8_t* answer);

// The answer as it came (got bytes: six digits L, the 32-byte header, L -
// 32 bytes of SEED-CBC under dk) opened into answer (at least 4096 bytes):
// the clear answer's length; 0 when the six digits are not a number or do
// not match got, or the ciphertext would pass 4096 bytes; -9 when it does
// not decrypt (also L below 32), with its messages.  answer is untouched
// on every failure.
int32_t OpenSessionAnswer(const uint8_t* dk, const uint8_t* reply, int32_t got, uint8_t* answer);

// One connection: connect, send the message, receive one answer of six
// digits L and L bytes into answer (kSessionAnswerMax bytes), close.  The
// answer's length (6 + L), or 0 on any failure, with its message.
int32_t SecureSocketExchange(const char* host, uint16_t port, const uint8_t* message,
                             int32_t length, uint8_t* answer);
// The length once all bytes are sent, or 0.
int32_t ox_send_msg_cli(platform::NetSocket s, const uint8_t* data, int32_t length);
// 6 + L once the six digits (however they are split) and L bytes have
// arrived; 0 for a failed receive, a time-out, a prefix of zeros or not a
// number, or 6 + L over kSessionAnswerMax.
int32_t ox_recv_msg_cli(platform::NetSocket s, uint8_t* answer);

// Clears out to size, then writes the local time in the named format
// ("YYYYMMDDHHMMSSPP", "YYYYMMDDHHMMSS", "YYMMDDHHMMSS", "YYYYMMDD",
// "YYMMDD", "HHMMSS"; a name is recognised by its leading characters).  PP
// is "AM" or "PM" whatever the process's locale.  An unknown name leaves
// the output cleared; the text is cut to size - 1 characters.
void SessionTimeText(const char* name, char* out, size_t size);
// DK[i] = T[i] ^ SK[i] ^ H[i] ^ H[16 + i], 16 bytes.
void SessionKeyDerive(const uint8_t* t, const uint8_t* sk, const uint8_t* h, uint8_t* dk);
// The input in slices of (bits + 7) / 8 - 12 bytes, each a PKCS #1 block
// under the key file's [session] key, padded from one string of random
// nonzero bytes.  1, or 0 on any failure.
int32_t RsaEncryptData2048(uint8_t* out, int32_t* outLength, const uint8_t* in, int32_t inLength,
                           int32_t bits);

// The connect and receive bounds, for tests; 0 restores kSessionWaitMs.
void SetSessionWaits(uint32_t connectMs, uint32_t recvMs);

}  // namespace ox

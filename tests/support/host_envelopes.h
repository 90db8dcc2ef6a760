// The tests' scripted hosts for the envelopes of the AES host, the payment
// gateway and the secure session, written from the wire formats over the
// host cipher suite (host_cipher.h), not over the library's envelope code.
#pragma once
#include <string>

#include "host_cipher.h"
#include "tcp_peer.h"

namespace olvextest {

// A value of the key file's text as bytes ("" when missing).
std::string KeyFileValue(const std::string& text, const std::string& section, const std::string& name);
// The private key of a section with the fields of make-host-keys.sh.
hostcipher::RsaKey KeyFilePrivate(const std::string& text, const std::string& section);

std::string Digits(int value, int width);

// ---- Approval host, encrypted framing -----------------------------------
struct EncryptedRequest {
    std::string key;       // the session key unwrapped
    std::string telegram;  // the envelope opened, without its leading "2"
};
// "%06d" 1 + K, "2", the RSA block, "%06d" C, the SEED envelope of "2" and
// the telegram.
bool ReadEncryptedRequest(PeerConn& c, int ms, const hostcipher::RsaKey& host, EncryptedRequest* out);
// "%06d" of the ciphertext length and SEED-CBC of plain.
std::string EncryptedAnswer(const std::string& key, const std::string& plain);

// ---- AES host ------------------------------------------------------------
std::string AesKey(const std::string& seed);  // SHA-512 folded to 32 bytes
struct AesRequest {
    std::string header;  // "Ea", four digits, six-digit seed
    std::string body;    // as received
    std::string plain;   // the body decrypted (zero-filled to its blocks)
};
// Reads the 12-byte header and the body it announces.
bool ReadAesRequest(PeerConn& c, int ms, AesRequest* out);
// "Ea", "%04d" of plain's length, the seed, and plain filled with fill to
// a multiple of 16, encrypted under the seed's key.
std::string AesAnswer(const std::string& plain, const std::string& seed, char fill);

// ---- Payment gateway -----------------------------------------------------
struct PgRequest {
    std::string l1, marker, l2;  // the length fields and the marker as received
    std::string key;             // the session key unwrapped
    std::string telegram;        // the envelope opened
};
bool ReadPgRequest(PeerConn& c, int ms, const hostcipher::RsaKey& host, PgRequest* out);
// "%04d" of the ciphertext length and SEED-CBC of plain.
std::string PgAnswer(const std::string& key, const std::string& plain);

// ---- Secure session ------------------------------------------------------
struct SessionRequest {
    std::string block1, block2;  // as received, length fields included
    std::string t, sk, h;        // the unwrapped secret: 16, 16, 32 bytes
    std::string dk;              // derived by the host
    std::string telegram;        // block 2's ciphertext opened
    bool opened = false;
};
// Reads both blocks; unwraps the secret with the host's private key, derives
// DK from it (T ^ SK ^ H ^ H'), and opens block 2.
bool ReadSessionRequest(PeerConn& c, int ms, const hostcipher::RsaKey& host, SessionRequest* out);
// "%06d" of 32 + C, a 32-byte header, C bytes of SEED-CBC of plain.
std::string SessionAnswer(const std::string& dk, const std::string& plain);

}  // namespace olvextest

// The host's side of the encrypted framing: it unwraps the session key with
// the private key that matches the key file's [host] public key, opens the
// envelope and answers under the same session key.
#pragma once
#include <cstdint>
#include <string>

#include "tcp_peer.h"

namespace hostsim {

struct Session {
    uint8_t key[16] = {};
    ~Session();
};

// Loads the host's private key from the key file; false with a message.
bool LoadHostPrivateKey(std::string* error);

// Reads "%06d" 1+K, "2", the RSA block, "%06d" C and the envelope; puts the
// telegram (after the "2") into *telegram.  False when any part is wrong.
bool ReadEncryptedRequest(olvextest::PeerConn& c, int waitMs, Session* session,
                          std::string* telegram);

// Six digits N and the N bytes of SEED-CBC of the body.
std::string EncryptedAnswer(const Session& session, const std::string& body);

}  // namespace hostsim

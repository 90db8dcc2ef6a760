// The demo's pad step: a signature captured on the pad after the approval.
#pragma once
#include <string>

namespace demo {

// Opens the pad on port with its own window, asks for the signature and
// shows the reply's length, closes.  True when the signature arrived; its
// bytes (the pad's 128 x 64 one-bit pixels) go to *signature.
bool PadSignature(int port, std::string* signature);

}  // namespace demo

// The demo's pad step: a signature captured on the pad after the approval.
#pragma once

namespace demo {

// Opens the pad on port with its own window, asks for the signature and
// shows the reply's length, closes.  True when the signature arrived.
bool PadSignature(int port);

}  // namespace demo

// The pad's synchronous calls: each opens the pad's port, sends one
// command, waits for the reply and closes the port.
#pragma once
#include <cstdint>

namespace ox::pad {

// The initialization with a 3000 ms wait: 0 for ACK (0x06) or a complete
// reply without data, else the reply's length or a negative error.
int32_t Initialization3000();

// Builds and sends the command on the open port: 0 or its error.
using SendCommand = int32_t (*)(const void* args);

// PadReaderCardData and PadReaderKeyInCardData: open, send, wait for the
// reply within (seconds + 1) * 1000 ms, close.  cardData: only the card
// replies are taken (0xD6 passed over silently); else the first reply with
// data.  The data and a NUL in out; -1460 when the limit passes.
int32_t ReaderCall(const char* label, bool cardData, const char* seconds, uint8_t* out, SendCommand send,
                   const void* args);

// The port walk of SearchPadSerialPort: the first port whose pad answers
// the initialization with 0, or -200.
int32_t SearchPort(uint32_t baud);

}  // namespace ox::pad

// Blocking write-and-read exchanges with the CAT on a port the call opens
// and closes itself.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/serial.h"

namespace ox::cat {

constexpr uint32_t kWriteReadBurstMs = 300;

// Waits up to timeoutMs for a CAT frame on the handle, taking short frames
// into the ring and the signature point store on the way: the number of
// bytes held when a frame was taken (the frame in data, 4096 bytes, and
// its reply code in *code: 0 for frames above 8 bytes, else the data
// byte), or -1460.
int32_t CATSerialRead(platform::PortHandle handle, uint32_t timeoutMs, uint8_t* code, uint8_t* data);

// The two-letter kind of an answer frame of frameLength bytes; null for a
// frame that is not an answer (progress and unknown one-byte frames).
const char* ReplyKind(const uint8_t* frame, size_t frameLength);
// The progress bytes, after which the next read starts at once.
bool IsProgressByte(uint8_t b);

int32_t WriteRead(uint8_t* out, const uint8_t* bytes, int32_t length);
int32_t WriteReadSync(char* kind, uint8_t* data, const uint8_t* bytes, int32_t length, const char* waitSeconds,
                      int32_t lrc);

}  // namespace ox::cat

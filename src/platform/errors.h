// Platform layer: the last system error of the calling thread, as the
// positive Windows error number (the POSIX layer translates errno).
#pragma once
#include <cstddef>
#include <cstdint>

namespace ox::platform {

int32_t LastSystemError();
void SetLastSystemError(int32_t code);

// The system's message text for a Windows error number, without a trailing
// CR LF.  False when the system has none.
bool SystemMessageText(int32_t code, char* out, size_t cap);

}  // namespace ox::platform

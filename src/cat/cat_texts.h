// The CAT receive loops' failure lines, in code page 949 as the logs keep
// them: "[emulator -> terminal] ... error", "[terminal -> emulator] ...".
#pragma once

namespace ox::cat {

#define OX_TO_TERMINAL "[\xBF\xA1\xB9\xC4\xB7\xB9\xC0\xCC\xC5\xCD ->     \xB4\xDC\xB8\xBB\xB1\xE2] "
#define OX_FROM_TERMINAL "[\xB4\xDC\xB8\xBB\xB1\xE2 -> \xBF\xA1\xB9\xC4\xB7\xB9\xC0\xCC\xC5\xCD] "
#define OX_ERROR "\xBF\xC0\xB7\xF9"

constexpr char kDestinationWriteFailed[] = OX_TO_TERMINAL "DESTINATION " OX_ERROR " - lWriteSerialError[%d]";
constexpr char kEnqWriteFailed[] = OX_TO_TERMINAL "ENQ " OX_ERROR " - lWriteSerialError";
constexpr char kEotWriteFailed[] = OX_TO_TERMINAL "EOT " OX_ERROR;
constexpr char kRelayWriteFailed[] = OX_TO_TERMINAL "Write szDecryptedTelegram " OX_ERROR;
constexpr char kDataLacking[] = OX_FROM_TERMINAL "Data LACK \xB9\xDF\xBB\xFD!";
constexpr char kUnknownData[] = OX_FROM_TERMINAL "UnkwonData \xC3\xB3\xB8\xAE";

#undef OX_TO_TERMINAL
#undef OX_FROM_TERMINAL
#undef OX_ERROR

}  // namespace ox::cat

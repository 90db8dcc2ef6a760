#include "pad_session.h"

#include "scratch.h"

namespace olvextest {

std::string PadLogFolder() { return Join(ScratchFolder(), "pad-logs"); }

std::string PadLogText() { return ReadFile(Join(PadLogFolder(), "olvexcomm.pad." + TodayStamp())); }

std::string DefaultPadLogFolder() { return Join(".", "olvexcomm"); }

}  // namespace olvextest

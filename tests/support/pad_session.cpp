/*
 * Builds the pad tests' log folder paths and reads the day's pad log from the scratch one.
 */
#include "pad_session.h"

#include "scratch.h"

namespace olvextest {

std::string PadLogFolder() { return Join(ScratchFolder(), "pad-logs"); }

std::string PadLogText() { return ReadDailyLog(PadLogFolder(), "olvexcomm.pad"); }

std::string DefaultPadLogFolder() { return Join(".", "olvexcomm"); }

}  // namespace olvextest

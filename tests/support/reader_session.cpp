/*
 * Builds the reader tests' log folder paths and reads the day's reader log from the scratch one.
 */
#include "reader_session.h"

#include "scratch.h"

namespace olvextest {

std::string ReaderLogFolder() { return Join(ScratchFolder(), "reader-logs"); }

std::string DefaultLogFolder() { return Join(".", "olvexcomm"); }

std::string ReaderLogText() { return ReadDailyLog(ReaderLogFolder(), "olvexcomm.reader"); }

}  // namespace olvextest

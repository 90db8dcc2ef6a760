#include "reader_session.h"

#include "scratch.h"

namespace olvextest {

std::string ReaderLogText() {
    return ReadFile(Join(Join(".", "olvexcomm"), "olvexcomm.reader." + TodayStamp()));
}

}  // namespace olvextest

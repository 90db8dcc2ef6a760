// Under ThreadSanitizer, a test during which the runtime reported a race
// fails: the suite's count shows it, not only the exit code.
#pragma once

namespace olvextest {

// Adds the check to GoogleTest's listeners; nothing without the sanitizer.
void InstallRaceReportCheck();

}  // namespace olvextest

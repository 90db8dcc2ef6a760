#pragma once

namespace demo {

// A named-field transaction with the CAT terminal on OLVEXDEMO_TERMINAL_PORT
// (skipped, true, when it is not set).  False when it did not complete.
bool TerminalStep(int step);

}  // namespace demo

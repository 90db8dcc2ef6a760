// Setting and clearing environment variables the same way on both platforms.
#pragma once

namespace olvextest {

// A null value removes the variable.
void SetEnv(const char* name, const char* value);

}  // namespace olvextest

/*
 * Sets or removes environment variables, and restores one when its SavedEnv is destroyed.
 */
#include "env.h"

#include <cstdlib>

namespace olvextest {

void SetEnv(const char* name, const char* value) {
#if defined(_WIN32)
    // An empty value makes _putenv_s remove the variable, so null maps to it.
    _putenv_s(name, value != nullptr ? value : "");
#else
    if (value != nullptr)
        setenv(name, value, 1);
    else
        unsetenv(name);
#endif
}

SavedEnv::SavedEnv(const char* name) : name_(name) {
    const char* v = std::getenv(name);
    had_ = v != nullptr;
    if (had_) value_ = v;
}

SavedEnv::~SavedEnv() { SetEnv(name_.c_str(), had_ ? value_.c_str() : nullptr); }

}  // namespace olvextest

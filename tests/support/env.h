// Setting and clearing environment variables the same way on both platforms.
#pragma once
#include <string>

namespace olvextest {

// A null value removes the variable.
void SetEnv(const char* name, const char* value);

// Puts a variable back, when it goes, as it was when it was made: a member
// of a test fixture that changes the variable.
class SavedEnv {
public:
    explicit SavedEnv(const char* name);
    ~SavedEnv();
    SavedEnv(const SavedEnv&) = delete;
    SavedEnv& operator=(const SavedEnv&) = delete;

private:
    std::string name_, value_;
    bool had_;
};

}  // namespace olvextest

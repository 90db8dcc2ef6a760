// The names of the key file's sections, for diagnostics: which keys are
// configured, never what they are.
#pragma once
#include <cstddef>

namespace ox {

// "[host] [reader]" style list of the sections in file order into out
// (cap bytes, NUL-terminated, cut to fit).  False when the file cannot be
// opened.  The file's text is wiped from every buffer that held it.
bool KeyFileSections(const char* path, char* out, size_t cap);

}  // namespace ox

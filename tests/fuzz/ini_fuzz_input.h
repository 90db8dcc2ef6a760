// The layout of one input of the INI fuzz target, shared with its seed
// maker: a flags byte (bits 0-2 zero: also through a file; bits 3-7 the
// size of the read buffer), five names each behind a length byte (taken
// modulo 24): section, key, value, a second section and key; then the
// file's text.
#pragma once
#include <string>

namespace olvexfuzz {

inline std::string IniInput(unsigned char flags, const std::string& section, const std::string& key,
                            const std::string& value, const std::string& section2, const std::string& key2,
                            const std::string& text) {
    std::string in(1, char(flags));
    for (const std::string* s : {&section, &key, &value, &section2, &key2}) in += char(s->size()) + *s;
    return in + text;
}

}  // namespace olvexfuzz

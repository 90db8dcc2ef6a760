// Argument checks shared by the export entry points.
#pragma once
#include <initializer_list>

namespace ox {

inline bool AnyNull(std::initializer_list<const void*> args) {
    for (const void* p : args)
        if (p == nullptr) return true;
    return false;
}

}  // namespace ox

/*
 * Reads a wait from the environment as strict decimal: "250" gives 250, while "250ms" and "-5"
 * give the fallback.
 */
#include "core/env_wait.h"

#include <cstdlib>

namespace ox {

uint32_t EnvWaitMs(const char* name, uint32_t fallback) {
    const char* text = std::getenv(name);
    if (text == nullptr) return fallback;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v <= 0) return fallback;
    return static_cast<uint32_t>(v);
}

}  // namespace ox

/*
 * Serves the built-in key text and, for an object's lifetime, points an environment variable at a
 * copy that may lack one section. Host and Session read the full built-in text, so the peer keeps
 * its private keys even when the copy has lost a section.
 */
#include "host_keys.h"

#include <cstdlib>

#include "env.h"
#include "host_envelopes.h"
#include "scratch.h"

namespace olvextest {

namespace {
const char kKeys[] =
#include "approval_host_keys.inc"
    ;

// The text without one section.
std::string Without(const std::string& text, const std::string& section) {
    if (section.empty()) return text;
    std::string out, current;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line[0] == '[') current = line.substr(1, line.find(']') - 1);
        // A heading changes current before this test, so a dropped section loses its heading too.
        if (current != section) out += line + "\n";
    }
    return out;
}
}  // namespace

const std::string& HostKeysText() {
    static const std::string text = kKeys;
    return text;
}

HostKeys::HostKeys(const std::string& without) {
    static int made = 0;
    path_ = Join(ScratchFolder(), "host-keys-" + std::to_string(++made) + ".keys");
    WriteFile(path_, Without(HostKeysText(), without));
    const char* old = std::getenv("OLVEXCOMM_KEYS");
    hadOld_ = old != nullptr;
    // Copied before SetEnv, which may invalidate the pointer; hadOld_ tells an unset variable from
    // an empty one.
    if (hadOld_) old_ = old;
    SetEnv("OLVEXCOMM_KEYS", path_.c_str());
}

HostKeys::~HostKeys() { SetEnv("OLVEXCOMM_KEYS", hadOld_ ? old_.c_str() : nullptr); }

hostcipher::RsaKey HostKeys::Host() const { return KeyFilePrivate(HostKeysText(), "hostsim"); }
hostcipher::RsaKey HostKeys::Session() const { return KeyFilePrivate(HostKeysText(), "hostsim-session"); }

}  // namespace olvextest

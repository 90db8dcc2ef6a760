// The build tree's host keys (tools/hostsim/make-host-keys.sh): while a
// HostKeys lives, OLVEXCOMM_KEYS names a copy of them in the scratch folder.
#pragma once
#include <string>

#include "host_cipher.h"

namespace olvextest {

class HostKeys {
public:
    // without: a section left out of the copy ("session": no [session]).
    explicit HostKeys(const std::string& without = "");
    ~HostKeys();
    HostKeys(const HostKeys&) = delete;
    HostKeys& operator=(const HostKeys&) = delete;

    const std::string& path() const { return path_; }
    // The private halves of the [host] and [session] keys.
    hostcipher::RsaKey Host() const;
    hostcipher::RsaKey Session() const;

private:
    std::string path_;
    std::string old_;
    bool hadOld_ = false;
};

// The whole key file text.
const std::string& HostKeysText();

}  // namespace olvextest

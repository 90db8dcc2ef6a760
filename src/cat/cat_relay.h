// The relay of a CAT's approval telegram to the network host: one Request
// (kind 6, 20000 ms, encrypted framing with the text handshake) and the
// host's answer written back to the CAT.
#pragma once
#include <cstddef>
#include <cstdint>

#include "cat/cat_destination.h"
#include "core/device_family.h"

namespace ox::cat {

constexpr int32_t kRelayKind = 6;
constexpr int32_t kRelayTimeoutMs = 20000;
constexpr int32_t kRelayFlags = 0x08;

// Request's result.  Without a destination nothing is sent (the result is
// -87, as Request gives for a missing host).  The failure line goes under
// failLabel when no answer reached the CAT.
int32_t RelayTelegram(DeviceFamilyState& f, const char* failLabel, const Destination& d,
                      const uint8_t* telegram, size_t n);

}  // namespace ox::cat

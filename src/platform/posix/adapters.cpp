// Interfaces in getifaddrs order that carry an IPv4 address, with the
// hardware address of their link entry.  Loopback is left out, as the
// Windows adapter list leaves it out.
#include "platform/adapters.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstring>

#if defined(__linux__)
#include <netpacket/packet.h>
#else
#include <net/if_dl.h>
#endif

namespace ox::platform {

namespace {
bool LinkAddress(const ifaddrs* a, AdapterAddress* out) {
    if (a->ifa_addr == nullptr) return false;
#if defined(__linux__)
    if (a->ifa_addr->sa_family != AF_PACKET) return false;
    const sockaddr_ll* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
    size_t n = ll->sll_halen > 8 ? 8 : ll->sll_halen;
    std::memcpy(out->bytes, ll->sll_addr, n);
#else
    if (a->ifa_addr->sa_family != AF_LINK) return false;
    const sockaddr_dl* dl = reinterpret_cast<const sockaddr_dl*>(a->ifa_addr);
    size_t n = dl->sdl_alen > 8 ? 8 : dl->sdl_alen;
    std::memcpy(out->bytes, LLADDR(dl), n);
#endif
    out->length = static_cast<uint8_t>(n);
    return true;
}

bool HasIpv4(const ifaddrs* all, const char* name) {
    for (const ifaddrs* a = all; a != nullptr; a = a->ifa_next)
        if (a->ifa_addr != nullptr && a->ifa_addr->sa_family == AF_INET &&
            std::strcmp(a->ifa_name, name) == 0)
            return true;
    return false;
}
}  // namespace

bool ListAdapterAddresses(AdapterAddress* out, size_t cap, size_t* count) {
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return false;
    size_t n = 0;
    for (const ifaddrs* a = all; a != nullptr && n < cap; a = a->ifa_next) {
        if ((a->ifa_flags & IFF_LOOPBACK) != 0) continue;
        AdapterAddress addr{};
        if (!LinkAddress(a, &addr) || !HasIpv4(all, a->ifa_name)) continue;
        out[n++] = addr;
    }
    ::freeifaddrs(all);
    if (n == 0) return false;  // no IPv4 adapter: as the Windows list reports it
    *count = n;
    return true;
}

}  // namespace ox::platform

/*
 * Takes one snapshot of the interface addresses at construction, split by family, and answers
 * lookups from it. An address that comes up later is not seen by an existing object.
 */
#include "OwnAddresses.h"

#include <ifaddrs.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace talvix::net {

OwnAddresses::OwnAddresses() {
    ifaddrs* list = nullptr;
    // On failure both lists stay empty, so Holds answers false for every address.
    if (getifaddrs(&list) != 0) return;
    for (const ifaddrs* i = list; i; i = i->ifa_next) {
        // getifaddrs may list an interface without an address.
        if (!i->ifa_addr) continue;
        if (i->ifa_addr->sa_family == AF_INET)
            m_v4.push_back(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        else if (i->ifa_addr->sa_family == AF_INET6)
            m_v6.push_back(reinterpret_cast<const sockaddr_in6*>(i->ifa_addr)->sin6_addr);
    }
    freeifaddrs(list);
}

bool OwnAddresses::Holds(const sockaddr* address) const {
    in_addr_t v4 = 0;
    if (address->sa_family == AF_INET) {
        v4 = reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr;
    } else if (address->sa_family == AF_INET6) {
        const in6_addr& a = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        // The compatible form excludes ::1, so IPv6 loopback is compared as IPv6.
        if (!IN6_IS_ADDR_V4MAPPED(&a) && !IN6_IS_ADDR_V4COMPAT(&a))
            return std::any_of(m_v6.begin(), m_v6.end(),
                               [&a](const in6_addr& own) { return std::memcmp(&own, &a, sizeof a) == 0; });
        // The last four bytes are already in network order, like m_v4.
        std::memcpy(&v4, &a.s6_addr[12], sizeof v4);
    } else {
        return false;
    }
    return std::find(m_v4.begin(), m_v4.end(), v4) != m_v4.end();
}

}  // namespace talvix::net

#pragma once
// The addresses this computer's interfaces hold: a sender's stream host at
// one of them reaches the user's own services as loopback would, and a host
// firewall does not see a connection from the machine to itself.
#include <netinet/in.h>

#include <vector>

struct sockaddr;

namespace talvix::net {

/// The interfaces' addresses as they are when made (LAN, VPN, container
/// bridges; up or not), read once for the addresses of one name.
class OwnAddresses {
public:
    OwnAddresses();
    /// Whether `address` is one of them: IPv4, IPv6, or IPv4 within IPv6
    /// (`::ffff:a.b.c.d`, `::a.b.c.d`) compared as the IPv4 address.
    bool Holds(const sockaddr* address) const;

private:
    std::vector<in_addr_t> m_v4;  // network order
    std::vector<in6_addr> m_v6;
};

}  // namespace talvix::net

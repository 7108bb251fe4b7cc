// Owner of a loopback TCP peer, from the kernel's socket table.
#include "TcpPeerOwner.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/socket.h>

namespace procnet {

namespace {

/// "0100007F:22B9": the address as the kernel prints it (the 32-bit word in
/// host order, hexadecimal) and the port in hexadecimal.
bool ParseEndpoint(const std::string& text, uint32_t* addr, uint16_t* port)
{
    // Only the IPv4 layout passes: eight digits, a colon at index 8, four digits, 13 characters in
    // all. "0100007F:22B9" gives the port 0x22B9, which is 8889.
    const size_t colon = text.find(':');
    if (colon != 8 || text.size() != 13)
        return false;
    // Keep the parts alive while strtoul's end pointer points into them.
    const std::string addrText = text.substr(0, 8);
    const std::string portText = text.substr(9);
    char* end = nullptr;
    const unsigned long a = std::strtoul(addrText.c_str(), &end, 16);
    if (*end)
        return false;
    const unsigned long p = std::strtoul(portText.c_str(), &end, 16);
    if (*end || p > 0xffff)
        return false;
    *addr = static_cast<uint32_t>(a);
    *port = static_cast<uint16_t>(p);
    return true;
}

}  // namespace

bool FindTcpOwner(const std::string& table, const sockaddr_in& self, const sockaddr_in& peer, uid_t* uid)
{
    std::istringstream in(table);
    std::string line;
    // Dropped unread, so the loop below sees socket rows only.
    std::getline(in, line);  // the heading
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, owner;
        // The owner is the eighth field; a shorter row is skipped, and what follows the eighth is
        // ignored.
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> owner))
            continue;
        uint32_t la = 0, ra = 0;
        uint16_t lp = 0, rp = 0;
        if (!ParseEndpoint(local, &la, &lp) || !ParseEndpoint(remote, &ra, &rp))
            continue;
        if (la != peer.sin_addr.s_addr || lp != ntohs(peer.sin_port) || ra != self.sin_addr.s_addr
            || rp != ntohs(self.sin_port))
            continue;
        char* end = nullptr;
        const unsigned long u = std::strtoul(owner.c_str(), &end, 10);
        // The first matching row decides: an owner that is not a number ends the search, with
        // `*uid` untouched.
        if (*end)
            return false;
        *uid = static_cast<uid_t>(u);
        return true;
    }
    return false;
}

bool TcpPeerOwner(int fd, uid_t* uid)
{
    sockaddr_in self {}, peer {};
    socklen_t len = sizeof(self);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len) != 0 || self.sin_family != AF_INET)
        return false;
    // getsockname has overwritten `len` with the length it used, so it is set to the full buffer
    // again.
    len = sizeof(peer);
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) != 0 || peer.sin_family != AF_INET)
        return false;
    std::ifstream in("/proc/net/tcp");
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    return FindTcpOwner(text.str(), self, peer, uid);
}

}  // namespace procnet

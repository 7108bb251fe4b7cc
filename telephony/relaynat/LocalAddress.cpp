/*
 * Finds the IPv4 address the relays bind to and keeps it as text. ComputeLocalHostIp walks the
 * interface list on every call; CachedLocalHostIp does so only while its text is empty or when
 * asked to recompute, and the C export reads through that cache.
 */
#include "LocalAddress.h"

#include "relaynat.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

std::string ComputeLocalHostIp()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return "127.0.0.1";
    std::string modem, host;
    for (const ifaddrs* it = list; it; it = it->ifa_next) {
        if (!it->ifa_addr || it->ifa_addr->sa_family != AF_INET || !(it->ifa_flags & IFF_UP))
            continue;
        // The longest dotted IPv4 text has 15 characters, plus the terminator.
        char text[16];
        FormatIpText(reinterpret_cast<const sockaddr_in*>(it->ifa_addr)->sin_addr.s_addr, text, sizeof(text));
        // The first match of each kind wins. The walk goes on after a host address is found,
        // because a ppp interface later in the list still takes precedence.
        if (modem.empty() && std::strncmp(it->ifa_name, "ppp", 3) == 0)
            modem = text;
        else if (host.empty() && !(it->ifa_flags & IFF_LOOPBACK))
            host = text;
    }
    ::freeifaddrs(list);
    if (!modem.empty())
        return modem;
    return host.empty() ? "127.0.0.1" : host;
}

std::string CachedLocalHostIp(bool recompute)
{
    static std::mutex mutex;
    static std::string text;
    std::lock_guard<std::mutex> lock(mutex);
    if (recompute || text.empty())
        text = ComputeLocalHostIp();
    return text;
}

extern "C" const char* GetLocalHostIp()
{
    // The export hands out a pointer: each calling thread gets its own copy,
    // which no other thread rewrites.
    thread_local char copy[16];
    const std::string text = CachedLocalHostIp(false);
    // The next call on the same thread overwrites this text, so a caller that keeps it must copy
    // it.
    std::snprintf(copy, sizeof(copy), "%s", text.c_str());
    return copy;
}

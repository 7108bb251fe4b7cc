#pragma once
// Waiting for a peer program's socket: sipp, the softphone and other
// programs bind their ports a while after they start.
#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "wait_limits.h"

namespace talvix::test {

/// True when `table` (/proc/net/udp or /proc/net/tcp) lists a socket bound
/// to `address`:`port` (IPv4), in `state` ("0A": listening) unless null.
inline bool PortInTable(const char* table, const std::string& address, int port, const char* state)
{
    in_addr wanted {};
    if (::inet_pton(AF_INET, address.c_str(), &wanted) != 1)
        return false;
    // Lines: "sl local_address rem_address st ...", the address in the
    // kernel's byte order as printed by %08X.
    char local[32];
    std::snprintf(local, sizeof(local), " %08X:%04X ", wanted.s_addr, port);
    std::ifstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find(local);
        // The state follows the remote address ("00000000:0000 ").
        if (at != std::string::npos && (!state || line.compare(at + 29, 2, state) == 0))
            return true;
    }
    return false;
}

inline bool UdpBound(const std::string& address, int port)
{
    return PortInTable("/proc/net/udp", address, port, nullptr);
}

inline bool TcpListening(const std::string& address, int port)
{
    return PortInTable("/proc/net/tcp", address, port, "0A");
}

/// Waits until `ready` holds, while `starting` holds (the program that binds
/// still runs); false otherwise or after `timeoutMs`.
template <typename Ready, typename Starting>
bool WaitForPort(Ready ready, Starting starting, int timeoutMs = kSlowWaitMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ready()) {
        if (!starting() || std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

}  // namespace talvix::test

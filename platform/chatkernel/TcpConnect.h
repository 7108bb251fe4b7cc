#pragma once
// A TCP connect that waits no longer than its deadline and ends early on a
// stop: the system's own connect waits minutes for a host that drops SYNs.
// No wx; runs on a worker.
#include <chrono>
#include <functional>
#include <string>

struct sockaddr;

namespace talvix::net {

/// Which addresses a connect may reach.
enum class Reach {
    Any,
    /// Not this computer's own addresses nor its link's: loopback,
    /// unspecified, link-local and multicast addresses are skipped, and
    /// every address an interface of this computer holds.
    Outside,
};

/// Whether `address` (IPv4 or IPv6, IPv4-mapped included) is loopback,
/// unspecified ("this network"), link-local or multicast.
bool IsInternalAddress(const sockaddr* address);

/// The reason ConnectWithin gives when Reach::Outside left none of `host`'s addresses.
std::string InternalAddressReason(const std::string& host);

/// Connects to host:port, trying each of its addresses until `deadline`;
/// asks `stop` about ten times a second and gives up when it says so, the
/// name lookup included. With Reach::Outside the addresses the name
/// resolves to are checked before any connect. The connected socket
/// (blocking, close-on-exec; the caller owns it), or -1 with the reason in `why`.
int ConnectWithin(const std::string& host, int port, std::chrono::steady_clock::time_point deadline,
                  const std::function<bool()>& stop, std::string* why, Reach reach = Reach::Any);

/// Whether every address `host` resolves to, looked up until `deadline` or
/// `stop`, is a loopback address; false when it cannot be resolved.
bool IsOnLoopback(const std::string& host, std::chrono::steady_clock::time_point deadline,
                  const std::function<bool()>& stop);

}  // namespace talvix::net

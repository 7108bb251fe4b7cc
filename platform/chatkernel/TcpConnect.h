#pragma once
// A TCP connect that waits no longer than its deadline and ends early on a
// stop: the system's own connect waits minutes for a host that drops SYNs.
// No wx; runs on a worker.
#include <chrono>
#include <functional>
#include <string>

namespace talvix::net {

/// Connects to host:port, trying each of its addresses until `deadline`;
/// asks `stop` about ten times a second and gives up when it says so, the
/// name lookup included. The connected socket (blocking, close-on-exec; the
/// caller owns it), or -1 with the reason in `why`.
int ConnectWithin(const std::string& host, int port, std::chrono::steady_clock::time_point deadline,
                  const std::function<bool()>& stop, std::string* why);

}  // namespace talvix::net

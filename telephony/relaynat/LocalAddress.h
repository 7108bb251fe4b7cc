#pragma once
// The library's own IPv4 address as dotted text.
#include <string>

/// A "ppp*" interface's address first (a modem connection), else the first up
/// non-loopback IPv4 interface, else "127.0.0.1".
std::string ComputeLocalHostIp();

/// A copy of the cached local ip text, taken under the cache's lock (the
/// scheduler thread recomputes it while other threads read it); computed on
/// first use, or afresh with `recompute`.
std::string CachedLocalHostIp(bool recompute = false);

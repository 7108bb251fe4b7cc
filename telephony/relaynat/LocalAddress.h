#pragma once
// The library's own IPv4 address as dotted text.
#include <string>

/// A "ppp*" interface's address first (a modem connection), else the first up
/// non-loopback IPv4 interface, else "127.0.0.1".
std::string ComputeLocalHostIp();

/// The cached local ip text; computed on first use, or afresh with `recompute`.
const char* CachedLocalHostIp(bool recompute = false);

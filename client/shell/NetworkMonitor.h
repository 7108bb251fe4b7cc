#pragma once
// Whether the network is up, for the reconnect supervisor.
#include <wx/string.h>

/// The network test of the reconnect supervisor.
class NetworkMonitor {
public:
    virtual ~NetworkMonitor() = default;
    /// Whether a sign-in to `serverAddress` can reach it as far as the system knows.
    virtual bool IsNetworkAlive(const wxString& serverAddress) = 0;
};

/// GIO's network monitor: up when it reports the network available, or when
/// the server is a loopback address (no network needed).
class GioNetworkMonitor : public NetworkMonitor {
public:
    bool IsNetworkAlive(const wxString& serverAddress) override;
};

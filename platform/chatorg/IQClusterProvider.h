#pragma once
// The server's order to move the session to another server of its cluster.
#include "IQProvider.h"

/// urn:talvix:cluster: `<cluster xmlns='urn:talvix:cluster' host='...' port='...'/>`
/// in an IQ set from the server itself (no from, or its domain). A valid
/// address (or none at all: sign out) goes to OrgUtil::SetClusterServer and
/// jabEVT_JABBER_CLUSTERCOME goes out; anything else is ignored and logged.
class IQClusterProvider : public IQProvider {
public:
    IQClusterProvider() = default;
    Packet_Iq* ParseIQ(Packet_Iq* packet) override;

    /// Whether `host` and `port` may be taken: both empty, or a host name or
    /// address (1 to 253 of letters, digits, '.', '-', '_', ':') and a port 1-65535.
    static bool IsAcceptableAddress(const wxString& host, const wxString& port);

private:
    wxDECLARE_DYNAMIC_CLASS(IQClusterProvider);
};

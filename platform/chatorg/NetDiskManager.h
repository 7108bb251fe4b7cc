#pragma once
// Where the signed-in user's network disk lives.
#include <wx/string.h>

/// The network disk is a web page of the deployment: the server's web link
/// "netdisk". GUI thread.
class NetDiskManager {
public:
    static NetDiskManager* GetInstance();
    /// The net disk's page address; empty when the deployment offers none
    /// (the web links keep http(s) addresses only).
    wxString GetNetDisk() const;

private:
    NetDiskManager() = default;
};

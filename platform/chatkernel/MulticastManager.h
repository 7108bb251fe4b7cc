#pragma once
// Multicast receivers of the rooms that carry a multicast group.
#include <map>

#include <wx/string.h>

/// Where a room's multicast stream would be received.
struct MulticastReceiver {
    wxString address;
    int port = 0;
    wxString roomId;
    int kind = 0;
};

/// Keeps one receiver per room. No socket is opened: the deployment's
/// multicast streams are not received by this client; the receivers are
/// kept for the room windows that show them. GUI thread.
class MulticastManager {
public:
    static MulticastManager* GetInstance();
    /// Registers (or replaces) the receiver of `roomId`.
    void AddReceiver(const wxString& address, int port, const wxString& roomId, int kind);
    void RemoveReceiver(const wxString& roomId) { m_receivers.erase(roomId); }
    const MulticastReceiver* FindReceiver(const wxString& roomId) const;
    void Clear() { m_receivers.clear(); }

private:
    MulticastManager() = default;
    std::map<wxString, MulticastReceiver> m_receivers;
};

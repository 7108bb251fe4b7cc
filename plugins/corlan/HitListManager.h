#pragma once
// Requests to the server's hit list.
#include <atomic>

#include <wx/string.h>
#include <wx/thread.h>

#include "HitListPeerBean.h"

/// Reports peers to the server's hit list and asks for a client's address;
/// the replies come as JabEVT_JABBER_HITLIST_* events. GUI thread, except GetInstance.
class HitListManager {
public:
    static HitListManager* GetInstance();
    HitListManager(const HitListManager&) = default;
    HitListManager& operator=(const HitListManager&) = default;

    /// Reports the peer; nothing when the bean lacks name or IP.
    void ThrowintoHitList(const HitListPeerBean& bean);
    /// Asks for the address of the client `name`; nothing for an empty name.
    void GetClientIP(const wxString& name);

    static std::atomic<HitListManager*> m_Instance;
    static wxMutex m_mutex;

private:
    HitListManager() = default;
};

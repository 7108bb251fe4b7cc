#pragma once
// The user's own contact groups, kept over the roster.
#include <wx/string.h>

/// The group manager of the IM core. The group requests are answered by the
/// roster's groups; until the group pages ask for more than the roster, a
/// request is only counted.
class QGroupManager {
public:
    /// The manager; `create` 0 answers null when none exists yet.
    static QGroupManager* GetInstance(int create = 1);
    static void Release();

    /// Asks for the user's groups on `server` (empty: the signed-in server).
    void GetUserGroups(const wxString& server, const wxString& reserved);
    int GetRequestCount() const { return m_requests; }

private:
    QGroupManager() = default;
    int m_requests = 0;
};

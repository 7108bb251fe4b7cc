#pragma once
// The departments whose members' presence the session asks the server for.
#include <set>

#include <wx/string.h>

/// Colleagues share no roster subscription: their presence comes from the
/// server's organisation service, which answers an OrgPresence request with
/// the current presence of a department's members and then sends their
/// changes to the session that asked. The organisation tree names the
/// departments as the user gets to see them; every department named is asked
/// for at once when signed in and again after each sign-in (a new session
/// starts without any on the server). GUI thread only.
class OrgPresenceWatch {
public:
    /// Watches a department's members; asks the server now when signed in.
    void WatchDepartment(const wxString& departId);
    bool IsWatched(const wxString& departId) const { return m_departs.count(departId) > 0; }
    size_t WatchedCount() const { return m_departs.size(); }

    /// The session signed in as `bareJid`: asks for every department named
    /// (none after a change of account).
    void OnSignedIn(const wxString& bareJid);

private:
    static void Ask(const wxString& departId);

    std::set<wxString> m_departs;
    wxString m_account;
};

#pragma once
// The signed-in user's roster: contacts and their groups.
#include <map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/event.h>

class JabberEvent;

/// One roster contact.
struct RosterContact {
    wxString jid;  ///< bare JID, lower case
    wxString name;
    wxArrayString groups;
};

/// Asks for the roster after each sign-in and keeps it for the session.
class RosterContacts : public wxEvtHandler {
public:
    static RosterContacts* GetInstance();
    static void Release();
    ~RosterContacts() override;

    /// Asks the server for the roster (done after each sign-in).
    bool Request();
    /// Whether the roster of this session has arrived.
    bool IsLoaded() const { return m_loaded; }
    bool IsContact(const wxString& jid) const;
    std::vector<RosterContact> GetContacts() const;
    /// The group names, sorted.
    wxArrayString GetGroups() const;
    /// Replaces the roster (a roster reply, or tests).
    void SetContacts(const std::vector<RosterContact>& contacts);
    void Clear();

private:
    RosterContacts();
    void OnLogin(JabberEvent& event);
    void OnLost(JabberEvent& event);
    void OnIq(JabberEvent& event);

    std::map<wxString, RosterContact> m_contacts;
    bool m_loaded = false;
    wxString m_requestId;
};

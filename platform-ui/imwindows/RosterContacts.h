#pragma once
// The signed-in user's roster: contacts and their groups.
#include <map>
#include <vector>

#include <wx/arrstr.h>
#include <wx/event.h>

class JabberEvent;
namespace chatkernel { struct RosterChange; }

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
    /// Applies one change the server pushed: the item is added, replaced or removed.
    void Apply(const chatkernel::RosterChange& change);
    void Clear();

private:
    RosterContacts();
    void OnLogin(JabberEvent& event);
    void OnLost(JabberEvent& event);
    void OnIq(JabberEvent& event);
    void OnPush(JabberEvent& event);
    /// The roster is the own contact group of the group manager.
    void PublishGroup();

    std::map<wxString, RosterContact> m_contacts;
    bool m_loaded = false;
    wxString m_requestId;
};

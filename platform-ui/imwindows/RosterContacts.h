#pragma once
// The signed-in user's roster: contacts, their groups and their presence.
#include <map>
#include <set>
#include <vector>

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/timer.h>

#include "JabberEvent.h"
#include "PresenceBook.h"
#include "RosterRecords.h"

class JabberSimpleEvent;
namespace chatkernel { struct RosterChange; }

/// What changed in the roster since the last cltEVT_ROSTER_CHANGED.
struct RosterChanges {
    /// The roster was replaced (arrived, cleared): every view lists it again.
    bool whole = false;
    /// Bare JIDs (lower case) whose item was added, replaced or removed.
    std::set<wxString> contacts;
    /// Bare JIDs (lower case) whose shown presence changed.
    std::set<wxString> presences;
};

/// Asks for the roster after each sign-in and keeps it for the session,
/// with the presence of its contacts. Changes reach the views as
/// cltEVT_ROSTER_CHANGED through the event centre: a replaced roster at
/// once, pushes and presences gathered for a moment so that a burst of them
/// is one change of the views, each applied by contact.
class RosterContacts : public wxEvtHandler {
public:
    static RosterContacts* GetInstance();
    static void Release();
    ~RosterContacts() override;

    /// Asks the server for the roster (done after each sign-in).
    bool Request();
    /// Whether a roster request waits for its answer.
    bool IsRequesting() const { return !m_requestId.empty(); }
    /// Whether the roster of this session has arrived.
    bool IsLoaded() const { return m_loaded; }
    bool IsContact(const wxString& jid) const;
    /// The contact of a bare JID (any case), or null.
    const RosterContact* Find(const wxString& jid) const;
    std::vector<RosterContact> GetContacts() const;
    /// The contacts in bare JID order (a JID in lower case finds its record).
    const RosterRecords& Contacts() const { return m_contacts; }
    /// The group names, sorted.
    wxArrayString GetGroups() const;
    /// The presence a contact shows (offline when none was heard).
    PTYPE GetPresence(const wxString& jid) const;
    /// Replaces the roster (a roster reply, or tests).
    void SetContacts(const std::vector<RosterContact>& contacts);
    /// Applies one change the server pushed: the item is added, replaced or removed.
    void Apply(const chatkernel::RosterChange& change);
    void Clear();
    /// Sends the changes gathered so far now (tests, shut-down).
    void Flush();
    /// Presence changes the views hear of in one turn; more follow in the next turns.
    static constexpr size_t kPresencesPerTurn = 2000;

    /// The longest a change waits before the views hear of it.
    static constexpr int kGatherMs = 40;
    /// People whose presence is kept before the roster names the contacts.
    static constexpr size_t kMaxPresencesBeforeRoster = 200000;
    /// Up to this many contacts the views open every group: the roster is
    /// read whole. A larger one shows its groups closed, and the user opens
    /// those wanted (laying out every row of a huge roster stalls the window).
    static constexpr size_t kOpenGroupsUpTo = 20000;

private:
    RosterContacts();
    void OnLogin(JabberEvent& event);
    void OnLost(JabberEvent& event);
    void OnIq(JabberEvent& event);
    void OnPush(JabberEvent& event);
    void OnPresence(JabberSimpleEvent& event);
    void OnMyPresence(JabberEvent& event);
    /// Nobody's presence is known any more.
    void ForgetPresences();
    /// Sends the changes gathered, at most kPresencesPerTurn presences of them.
    void FlushSlice();
    /// Takes `contacts` as the roster, leaving `contacts` empty.
    void Replace(RosterRecords& contacts);
    /// The roster is the own contact group of the group manager.
    void PublishGroup();
    void Gathered();
    /// Tells the views the roster was replaced.
    void AnnounceWhole();

    RosterRecords m_contacts;
    PresenceBook m_presence;
    bool m_loaded = false;
    wxString m_requestId;
    RosterChanges m_pending;
    wxTimer m_gather;
};

/// The roster or its contacts' presence changed: GetData() points at the
/// RosterChanges (valid during delivery).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_ROSTER_CHANGED, JabberEvent);

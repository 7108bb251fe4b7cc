#pragma once
// The IM core's presence singleton.
#include <memory>
#include <set>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "ImTypes.h"
#include "OrgPresenceWatch.h"

class Presence;

/// Presence of the signed-in user, and the presence the next sign-in enters.
/// GUI thread only.
class PresenceManager {
public:
    static PresenceManager* GetInstance();

    /// The own presence; null before the first sign-in (counts as offline).
    Presence* GetMyPresence() const { return m_myPresence.get(); }
    /// Sets the own presence; while signed in the server is told (2 sends unavailable).
    void SetMyPresence(int type);
    /// The presence the next sign-in enters (0 available, 1 away, 2 offline sign-in).
    int GetNextPresence() const { return m_nextPresence; }
    void SetNextPresence(int type);

    /// The presence the signed-in user shows others (PTYPE_OFFLINE while signed
    /// out or invisible): while it is offline, contacts' changes are not toasted.
    PTYPE GetMySubPrence() const { return m_mySubPresence; }
    void SetMySubPrence(PTYPE type) { m_mySubPresence = type; }

    /// The session signed in as `jid` with the next presence.
    void OnSignedIn(const wxString& jid);
    /// The session ended: the own presence becomes offline.
    void OnSignedOut();

    /// Asks for the presence of a department's members, now and after every
    /// sign-in (see OrgPresenceWatch).
    void WatchDepartment(const wxString& departId) { m_orgWatch.WatchDepartment(departId); }
    const OrgPresenceWatch& GetOrgWatch() const { return m_orgWatch; }

    /// Asks each of `jids` (bare; other users only) for their presence with a
    /// subscription request; `status` is its text when not empty. `unsubscribe`
    /// ends the subscription instead. Answers how many requests went out.
    int SubcribePresence(const wxArrayString& jids, const wxString& status, bool unsubscribe);
    /// Notes that this session asked `jid` for their presence: only the
    /// answer to a request of its own is news to it (the account's other
    /// sessions ask too, and the server tells every session the answer).
    void NoteOwnRequest(const wxString& jid);
    /// Whether this session asked `jid` and had no answer yet; forgets the
    /// request. Each sign-in starts with none.
    bool TakeOwnRequest(const wxString& jid);
    /// Requests of this session remembered at most; more are not remembered.
    static constexpr size_t kMaxOwnRequests = 10000;

private:
    PresenceManager();
    void Announce();

    std::unique_ptr<Presence> m_myPresence;
    int m_nextPresence = PTYPE_AVAILABLE;
    PTYPE m_mySubPresence = PTYPE_OFFLINE;
    OrgPresenceWatch m_orgWatch;
    std::set<wxString> m_ownRequests;  // bare JIDs in lower case
};

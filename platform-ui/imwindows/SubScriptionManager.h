#pragma once
// Which contacts' presence changes are worth a toast.
#include <wx/string.h>

#include "PresenceBook.h"

class Presence;

/// Remembers the presence each contact of the session shows (their
/// resource of the highest priority, a bounded number of resources each).
class SubScriptionManager {
public:
    static SubScriptionManager* GetInstance();

    /// True for a roster contact whose shown presence changed. Presences
    /// before the roster arrived (the sign-in burst) only teach the current
    /// ones (of a bounded number of people); afterwards only contacts count,
    /// and an unknown contact counts as offline before.
    bool SubScriptionMe(const wxString& jid, const Presence& presence);
    /// The presence `jid` (bare) shows now.
    PTYPE Shown(const wxString& jid) const;
    /// Forgets every remembered presence (a new session).
    void Reset();

private:
    SubScriptionManager() = default;
    PresenceBook m_book;
};

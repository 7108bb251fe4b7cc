#pragma once
// Which contacts' presence changes are worth a toast.
#include <map>

#include <wx/string.h>

class Presence;

/// Remembers the last presence type of each contact of the session.
class SubScriptionManager {
public:
    static SubScriptionManager* GetInstance();

    /// True for a roster contact whose presence type changed. Presences
    /// before the roster arrived (the sign-in burst) only teach the current
    /// types; afterwards an unknown contact counts as offline before.
    bool SubScriptionMe(const wxString& jid, const Presence& presence);
    /// Forgets every remembered type (a new session).
    void Reset();

private:
    SubScriptionManager() = default;
    std::map<wxString, int> m_types;
};

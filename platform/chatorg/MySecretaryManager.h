#pragma once
// The own secretary settings, kept by the server.
#include <set>

#include <wx/arrstr.h>
#include <wx/string.h>

class wxXml2Node;

/// Whether the user's secretary function is on, the candidate secretaries and
/// the chosen one. Requests go out at once; the server's answer updates the
/// settings and is announced: after the request made at sign-in with
/// jabEVT_JABBER_SECRETARY_COME, after a change with
/// jabEVT_JABBER_SECRETARYSETTING_CHANGE. GUI thread only.
class MySecretaryManager {
public:
    enum State { kNone = 0, kOn = 2, kOff = 3 };
    /// The most candidates a setting holds.
    static constexpr size_t kMaxSecretaries = 100;

    static MySecretaryManager* GetInstance();

    /// Asks for the stored settings; false when not signed in.
    bool SendGetSecretary();
    /// Switches the function on with these candidates and the chosen one
    /// (empty or one of them); false when not sent (not signed in, or a
    /// value the server would refuse).
    bool TurnOnMySecretary(const wxArrayString& secretaries, const wxString& chosen);
    /// Switches it off; an empty list keeps the stored candidates.
    bool TurnOffMySecretary(const wxArrayString& secretaries);

    int GetState() const { return m_state; }
    const wxArrayString& GetSecIds() const { return m_secretaries; }
    const wxString& GetSelectSecId() const { return m_chosen; }

    /// Takes a reply's query; false (nothing changed) when it breaks the rules
    /// of docs/org-protocol.md.
    bool TakeReply(const wxXml2Node& query);
    /// Whether `id` is the id of a change this session sent (and forgets it).
    bool TakeChangeId(const wxString& id);
    void Clear();

    /// A secretary's JID as the settings take it: a bare JID of at most 256
    /// characters, without spaces or control characters.
    static bool IsSecretaryJid(const wxString& jid);

private:
    MySecretaryManager();
    bool SendSet(int state, const wxArrayString& secretaries, const wxString& chosen);

    int m_state = kNone;
    wxArrayString m_secretaries;
    wxString m_chosen;
    std::set<wxString> m_changeIds;
};

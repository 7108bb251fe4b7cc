#pragma once
// Who the signed-in session is, and which senders speak for its server.
#include <vector>

#include <wx/string.h>

namespace chatkernel {

/// The addresses the sender checks compare with.
struct SessionIdentity {
    wxString ownJid;  ///< full JID
    wxString domain;
    std::vector<wxString> serviceJids;
    /// The server stamps its own stanza-ids on what it hands over (and strips
    /// forged ones): only then does such an id tell a repeat.
    bool serverStampsIds = false;
};

/// Whether a stanza from `from` may carry what only the server sends (plug-in
/// requests, pushed notices): no from, the server's domain, a configured
/// service JID, or the own account.
bool IsServerSender(const wxString& from, const SessionIdentity& who);

/// Whether `from` is the server itself (no from, or the server's domain):
/// orders about the account and its connection take no other sender.
bool IsServerDomainSender(const wxString& from, const SessionIdentity& who);

/// The identity of the current session (own JID, domain, the configured
/// service JIDs). GUI thread.
SessionIdentity CurrentSessionIdentity();

}  // namespace chatkernel

#pragma once
// One signed-in client for a test: the organisation forgotten before, the
// sign-in until the user's records are open, and the session state released
// after, in the order the client's own shut-down uses.
#include <string>

#include <wx/event.h>
#include <wx/string.h>

#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "suite_prosody.h"
#include "wait_limits.h"

namespace talvix::test {

/// Forgets the organisation a previous sign-in of this process loaded, so
/// that the next sign-in loads its own server's.
void ForgetOrganisation();

/// Signs `user` in to `server` as the login panel would and runs the GUI
/// thread's events until the session is signed in and the user's records
/// (history, unread counts) are open; false when that did not happen in time.
bool SignInWithRecords(const ProsodyServer& server, const wxString& user = "alice",
                       const wxString& password = kSuitePassword, int timeoutMs = kSlowWaitMs);

/// Releases what a signed-in test leaves: the chat windows, the flashing
/// tray icon, the IM session, the people store and the records.
void EndSignedInSession();

/// Waits for a message to `peer` that `match` accepts while the GUI thread
/// runs its events (the client's answers go out from that thread); empty
/// when none came within `timeoutMs`.
template <class Pred>
std::string PumpForMessage(BareXmppClient& peer, Pred match, int timeoutMs) {
    std::string found;
    PumpUntil([&] {
        found = peer.WaitForMessage(match, 0);
        return !found.empty();
    }, timeoutMs);
    return found;
}

/// Counts the connection losses the event centre announces while it lives.
class LossWatch : public wxEvtHandler {
public:
    LossWatch();
    ~LossWatch() override;
    int losses = 0;
};

}  // namespace talvix::test

#pragma once
// Signing the IM core in to a ProsodyServer of the tests, as the login panel
// would: settings, a profile, the password, then the session.
#include <functional>

#include <wx/string.h>

#include "prosody_server.h"
#include "wait_limits.h"

namespace talvix::test {

/// Writes the settings (server 1 at 127.0.0.1 on the server's port, its
/// domain and test CA) and selects a profile for `user` with the resource
/// "DAXJABBER" (the first profile is reused when one exists); sets the
/// password. Nothing is started.
void PrepareSignIn(const ProsodyServer& server, const wxString& user, const wxString& password);

/// PrepareSignIn, then starts the sign-in; false when nothing was started.
bool StartSignIn(const ProsodyServer& server, const wxString& user, const wxString& password);

/// StartSignIn, then runs the GUI thread's events until the session is
/// signed in and `ready` (when given) holds, or `timeoutMs` passes.
bool SignIn(const ProsodyServer& server, const wxString& user, const wxString& password, int timeoutMs = kSlowWaitMs,
            const std::function<bool()>& ready = {});

}  // namespace talvix::test

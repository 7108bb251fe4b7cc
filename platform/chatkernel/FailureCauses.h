#pragma once
// The user's words for why a sign-in or a session failed.
#include <wx/string.h>

#include "JabberSession.h"

namespace chatkernel {

/// One line saying why, for the second line of a message box or a
/// notification; `domain` is the XMPP domain tried, `detail` the session's
/// own detail (shown for a refused stream). Empty for FailureCause::None.
wxString FailureCauseText(FailureCause cause, const wxString& domain, const wxString& detail);

}  // namespace chatkernel

#pragma once
// Roster pushes (RFC 6121 2.1.6): the server tells each resource that asked
// for the roster how it changed, also when another resource changed it.
#include <string>

#include <wx/arrstr.h>
#include <wx/event.h>
#include <wx/string.h>

#include "JabberEvent.h"

class wxXml2Document;

namespace chatkernel {

/// One roster item as a push carries it.
struct RosterChange {
    wxString jid;  ///< bare JID
    wxString name;
    wxArrayString groups;
    bool removed = false;  ///< subscription "remove": the item is gone
    wxString subscription;  ///< "none", "to", "from", "both" or "remove"; empty when not given
};

/// Takes a roster push out of the iq stream. From the own account (no
/// `from`, or the own bare JID) it is answered with a result and becomes
/// jabEVT_JABBER_ROSTER_PUSH; from anyone else it is refused and changes
/// nothing; a malformed one is refused. False when the stanza is no roster
/// push. GUI thread.
bool DispatchRosterPush(const wxXml2Document& iq);
/// The same for IQ text in UTF-8 as the session received it.
bool DispatchRosterPushUtf8(const std::string& iqText);

}  // namespace chatkernel

/// The roster changed: GetData() points at a chatkernel::RosterChange (valid during delivery).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_ROSTER_PUSH, JabberEvent);

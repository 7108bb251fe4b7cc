// Event types of the organisation service.
#include "OrgEventTypes.h"

// The macro gives each type its number at run time, so compare types by name and keep no number in
// a file or between processes.
wxDEFINE_EVENT(jabEVT_JABBER_SVRSCOME, JabberEvent);
wxDEFINE_EVENT(jabEVT_JABBER_SVRSMODIFY, JabberEvent);
wxDEFINE_EVENT(jabEVT_JABBER_SERVERCHANGE, JabberEvent);
wxDEFINE_EVENT(jabEVT_JABBER_TOTAL_ONLINE_USER_COME, JabberEvent);
wxDEFINE_EVENT(jabEVT_JABBER_ORG_COME, JabberEvent);
wxDEFINE_EVENT(jabEVT_JABBER_USER_COME, JabberEvent);
wxDEFINE_EVENT(cltEVT_LOAD_COMPLETE, wxCommandEvent);
wxDEFINE_EVENT(cltEVT_LOGIN_WITHOUTSERVER, wxCommandEvent);

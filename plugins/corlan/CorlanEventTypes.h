#pragma once
// Event types of the lecture plug-in.
#include <wx/event.h>

#include "JabberEvent.h"

/// The user joins a lecture as audience; the string is the lecture session id.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_AUDIENCE_COME, JabberEvent);

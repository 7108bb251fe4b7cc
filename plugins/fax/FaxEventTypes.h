#pragma once
// Event types of the network-fax plug-in.
#include <wx/event.h>

#include "JabberEvent.h"

/// A sent fax's result: the string is the fax session id, the client data an IQNetFaxAction.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_NETFAX_RESULTCOME, JabberEvent);

#pragma once
// Event types of the network-fax plug-in.
#include <wx/event.h>

#include "JabberEvent.h"

/// An upload reached the fax store; the string is the fax session id.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_NETFAX_UPLOADED, JabberEvent);
/// An upload failed (file gone, store refused or unreachable); the string is the session id.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_NETFAX_UPLOADFAILED, JabberEvent);
/// A sent fax's result: the string is the fax session id, the client data an IQNetFaxAction.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_NETFAX_RESULTCOME, JabberEvent);
/// The stored results of a fax asked for with getresult; client data as above.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_NETFAX_ALLRESULTCOME, JabberEvent);
/// For other components; this plug-in never posts it.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_NETFAX_ENDPRINT, JabberEvent);
/// For other components; this plug-in never posts it.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_NETFAX_PRINTERR, JabberEvent);
/// The fax service's SIP properties; the client data is an IQNetFaxProperty.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_NETFAX_SIPCOME, JabberEvent);

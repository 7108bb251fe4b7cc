#pragma once
// Event types of the customer-edition message plug-in, created when the
// library loads, in this order.
#include <wx/event.h>

#include "JabberEvent.h"

/// A message type was added on the server; string: its uri.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_OSTREL_MSGTYPE_ADD, JabberEvent);
/// A message type was deleted on the server; string: its uri.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_OSTREL_MSGTYPE_DELETE, JabberEvent);
/// The list of message types arrived and is stored.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_OSTREL_MSGTYPE_COME, JabberEvent);
/// The server asks to open a room; string: the room text (a `roominfo` element).
/// Queued: it arrives later on the GUI thread and carries only its string.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_OSTREL_RYM_REMOTESTART, JabberEvent);
/// Data for a history window: document = the reply (valid during the call),
/// int = 1 when the reply names a resource, string = the room id or else the sender.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_OSTREL_HISTORY_FRAME_SHOW, JabberEvent);
/// Internal: a password for another web application arrived (queued to the
/// provider's own handler; string: the password, client object: the iq id).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_OSTREL_PLX_OTHERPASSWORD, JabberEvent);

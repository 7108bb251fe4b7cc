#pragma once
// Event types of the hit-list, interface-label and lecture plug-in, created
// when the library loads, in the plug-in's fixed order.
#include <wx/event.h>

#include "JabberEvent.h"

// Lectures: the string is the lecture's session id. Client data, where there
// is one, lives only during delivery: a handler that keeps it copies it.
/// The signed-in user fetched a lecture as its expert; client data: DaxDataCollect* of the audience.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_EXPERT_COME, JabberEvent);
/// The signed-in user joined a lecture as audience; client data: DaxDataCollect* with the expert's record.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_AUDIENCE_COME, JabberEvent);
/// Someone joined the expert's lecture; client data: DaxDataCollect* with the member's record.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_AUDIENCE_ADD, JabberEvent);
/// Someone left the expert's lecture; client data: wxArrayString* with the member's JID.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_AUDIENCE_DELETE, JabberEvent);
/// The lecture was dismissed; no client data.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_EXPERT_DISMISS, JabberEvent);
/// The expert's kick went through; client data: wxArrayString* of the kicked users.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_EXPERT_KICK, JabberEvent);
/// The signed-in user was kicked out of the lecture; no client data.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_AUDIENCE_KICK, JabberEvent);
/// The expert forbade users to speak; client data: wxArrayString* of the users.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_EXPERT_FORBID, JabberEvent);
/// The signed-in user may no longer speak; no client data.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_AUDIENCE_FORBID, JabberEvent);
/// The expert allowed users to speak again; client data: wxArrayString* of the users.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_EXPERT_UNFORBID, JabberEvent);
/// The signed-in user may speak again; no client data.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_AUDIENCE_UNFORBID, JabberEvent);
/// The lecture's forbidden users; client data: wxArrayString* of the users.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_EXPERT_GETFORBIDUSER, JabberEvent);

/// The server's interface labels were stored; no payload: read InterfaceLabelsManager.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, JabEVT_JABBER_INTERFACE_LABELS_DEFINE, JabberEvent);

// Hit list: client data is a HitListPeerBean* (name, and the IP or the server's reason).
/// A client's address arrived.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, JabEVT_JABBER_HITLIST_GETIP, JabberEvent);
/// The server refused to list a peer.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, JabEVT_JABBER_HITLIST_ADDFAIL, JabberEvent);
/// The server listed a peer.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, JabEVT_JABBER_HITLIST_ADDSUCCESS, JabberEvent);

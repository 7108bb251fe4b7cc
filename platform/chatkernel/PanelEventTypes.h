#pragma once
// Event types of the IM core that the client's main panel and main window
// take, delivered through the event centre.
#include <wx/event.h>

#include "JabberEvent.h"
#include "JabberSimpleEvent.h"

/// A presence; the bean is the Presence (valid during delivery). The core
/// sends one for each change of the own presence.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_PRESENCE, JabberSimpleEvent);
/// The number of offline messages; the integer is the count.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_OFFLINE_NUM, JabberEvent);
/// The number of unread e-mails; the integer is the count.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_UNREADEMAIL_NUM, JabberEvent);
/// A web-client notice: the web pages of the panel are due for a reload.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_MYWEBCLIENT, JabberEvent);
/// The server's web links arrived (MyWebManager holds them).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_WEBLINKS, JabberEvent);
/// A vCard arrived; the string is the vCard's JID.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_USER_VCARD, JabberEvent);
/// The weather forecast arrived.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_WEATHER_COME, JabberEvent);
/// A department's data arrived.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_DEPART_COME, JabberEvent);
/// A secretary notice arrived.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_SECRETARY_COME, JabberEvent);
/// A desk-phone notice arrived.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_DPX_COME, JabberEvent);
/// The user's rights arrived (UserRightsManager holds them).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_USER_RIGHTS, JabberEvent);
/// A user's information changed; the string is the user's JID.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_USERINFO_CHANGED, wxCommandEvent);
/// The own status was changed from a window.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_USERSTATE_CHANGED, wxCommandEvent);
/// The user was removed from a chat room.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_MUCROOM_USERKICK, wxCommandEvent);
/// A chat room was dismissed; the client data is a MucRoomUserDismiss.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_MUCROOM_USERDISMISS, wxCommandEvent);
/// Users left a chat room; the client data is a MucRoomUserQuit.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_MUCROOM_USERQUIT, wxCommandEvent);
/// A room refused the user's join; the client data is a MucRoomJoinRefusal.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_MUCROOM_JOINREFUSED, wxCommandEvent);
/// An occupant of a room came or went; the client data is a MucRoomOccupant.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_MUCROOM_OCCUPANT, wxCommandEvent);
/// A dial panel asks for an external call.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_DISDIALPANEL_CALL, wxCommandEvent);
/// A window asks to view the message history.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_VIEW_HISTORYMSG, wxCommandEvent);
/// The call-centre switch of the system configuration arrived (GetEnableCallCenter holds it).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_CALLCENTER_ENABLE_COME, wxCommandEvent);
/// The user's role changed (GetMyUserRole holds it).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_USERROLE_CHANGE, wxCommandEvent);

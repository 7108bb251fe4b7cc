#pragma once
// Event types of the IM core that the automation objects and their event
// taps listen to: chat rooms opening and closing, remote assistance, the
// receiver checks' answers and an automation sign-in.
#include <wx/event.h>

#include "JabberEvent.h"

/// A chat window opened a room; the integer is the room kind, the string the room's JID.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_CHATROOM_OPENED, wxCommandEvent);
/// A chat window closed its room; as talEVT_CHATROOM_OPENED.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_CHATROOM_CLOSED, wxCommandEvent);
/// A sign-in asked for by another program succeeded.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_ACTIVELOGIN_SUCCESS, JabberEvent);
/// A chat room was joined; the string is the room.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_MUC_SUCCESS, JabberEvent);
/// The answer of a receiver check.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_CHECK_USERS, JabberEvent);

/// Remote assistance; the string carries the text of the notice.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_ASSISTENCE_RESULT, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_ASSISTENCE_CONNECT, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_ASSISTENCESVR_STAR, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_ASSISTENCESVR_DISCON, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_ASSISTENCECLT_DISCON, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_ASSISTENCESCLIENT_STAR, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_ASSISTENCE_RIGHT, wxCommandEvent);

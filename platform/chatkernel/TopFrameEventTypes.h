#pragma once
// Event types of the IM core that the client's hidden top frame handles
// globally: messages, pushed notices, call and conference requests.
#include <wx/event.h>

#include "JabberEvent.h"
#include "JabberMessageEvent.h"

/// A chat, normal, group-chat, broadcast or system message; the bean's
/// XmlMessage is the parsed stanza, valid during delivery.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_MSG, JabberMessageEvent);
/// An SMS pushed by the server; the event's SmsMobileBean.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_SMS_MOBILE, JabberMessageEvent);
/// The results of an SMS send request; the event's SmsResultBean.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_SMS_RESULT, JabberMessageEvent);
/// A PBX record: GetDaxXml() is the PbxUser (valid during delivery).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_PBXUSERS_COME, JabberEvent);
/// The video service created a room for the user; the stanza is a VideoParseIQ.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_VIDEOROOM_CREATED, JabberEvent);
/// A web application pushed by the server; the stanza is a webAppPacket.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_WEBAPP, JabberEvent);
/// A secretary query pushed by the server; the stanza is a SecretaryQueryPacket.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_SECRETARYQUERY_COME, JabberEvent);
/// The local user store parsed user records: the client data is a
/// DaxDataCollect, the stanza an XML object, both owned by the receiver.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_PARSE_COMPLETED, JabberEvent);

/// A peer asks for a voice call; the string is the peer's JID.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_P2PAUDIO_REQUEST, wxCommandEvent);
/// An incoming phone call; the string is the caller's number.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_PHONE_COMING, wxCommandEvent);
/// A peer chose the voice transport of a video call; the client data is a VideoIQ.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_VIDEO_SELECT_COME, wxCommandEvent);
/// A call could not be placed.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_PHONE_CALLFAIL, wxCommandEvent);
/// A window asks for the message history; the client data is a HistoryViewRequest.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_SHOW_SELECTED_HISTROYMSG, wxCommandEvent);

/// Audio-conference notices; the client data is an AudioData.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_AUDIOROOM_CREATED, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_AUDIOROOM_INVITE, wxCommandEvent);
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_AUDIOROOM_RECALL, wxCommandEvent);
/// A group chat's audio state; the string is the room id, the client data an AudioStateData.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_AUDIOSTATE_COME, wxCommandEvent);
/// Asks a chat room to show a new audio state; the client data as above.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_REFRESH_AUDIOSTATE, wxCommandEvent);
/// A peer asks for remote assistance; the string is the peer, the client data an AssistenceRequest.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_ASSISTENCE_REQUEST, wxCommandEvent);

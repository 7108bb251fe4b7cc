/*
 * Writes the request for one page of a room's stored conversation.
 */
#include "IQMucSession.h"

#include "PluginPayload.h"

wxString IQMucSession::GetChildElementXML() const {
    // The page goes through Child, not OptionalChild, so the default page 0 is still written, as
    // "0".
    return plugincommon::PayloadWriter("jabber:iq:messageToword")
        .Open("meeting", "get")
        .OptionalChild("mucRoomId", m_roomId)
        .Child("page", wxString::Format("%d", m_page))
        .OptionalChild("sender", m_sender)
        .OptionalChild("receiver", m_receiver)
        .OptionalChild("chatType", m_chatType)
        .OptionalChild("startDate", m_startDate)
        .OptionalChild("endDate", m_endDate)
        .Close("meeting")
        .Finish();
}

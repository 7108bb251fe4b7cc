#pragma once
// The request for one page of a room's stored conversation.
#include <wx/string.h>

#include "Packet_Iq.h"

/// `<x xmlns="jabber:iq:messageToword"><meeting action="get">` with
/// mucRoomId (when not empty), page (always), then sender, receiver,
/// chatType, startDate and endDate, each only when not empty.
class IQMucSession : public Packet_Iq {
public:
    IQMucSession() = default;
    explicit IQMucSession(const wxString& text) : Packet_Iq(text) {}
    explicit IQMucSession(const Packet_Iq& received) : Packet_Iq(received) {}
    ~IQMucSession() override = default;

    wxString m_roomId;
    int m_page = 0;
    wxString m_sender;
    wxString m_receiver;
    wxString m_chatType;
    wxString m_startDate;
    wxString m_endDate;

    wxString GetChildElementXML() const override;
};

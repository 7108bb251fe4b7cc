#pragma once
// The system-notice request.
#include <wx/arrstr.h>
#include <wx/string.h>

#include "Packet_Iq.h"

/// `<x xmlns="jabber:iq:messageNotice"><message>` with sender, type, title,
/// subject, resource, receiver, body, attachment, attachname and status,
/// each only when not empty.
class IQMessageNotice : public Packet_Iq {
public:
    IQMessageNotice() = default;
    explicit IQMessageNotice(const wxString& text) : Packet_Iq(text) {}
    explicit IQMessageNotice(const Packet_Iq& received) : Packet_Iq(received) {}
    ~IQMessageNotice() override = default;

    wxString m_sender;
    wxString m_body;
    wxString m_attachment;
    wxString m_attachname;
    wxString m_receiver;
    wxString m_type;
    wxString m_resource;
    wxString m_subject;
    wxString m_title;
    wxString m_status;
    wxArrayString m_receivers;  // kept for the wire form; nothing fills it

    wxString GetChildElementXML() const override;
};

#pragma once
// The message-type request (list, add, delete).
#include <wx/string.h>

#include "Packet_Iq.h"

/// `<x xmlns="jabber:iq:ostrelMsgtype"><msgtype action=...>` with typeId,
/// label, group and (for a delete) uri, each only when not empty.
class IQMsgType : public Packet_Iq {
public:
    enum Action { kNone = 0, kGet = 1, kAdd = 2, kDelete = 3 };

    IQMsgType() = default;
    explicit IQMsgType(const wxString& text) : Packet_Iq(text) {}
    explicit IQMsgType(const Packet_Iq& received) : Packet_Iq(received) {}
    ~IQMsgType() override = default;

    /// Sets the action and with it the root type: "get" for a list, else "set".
    void SetAction(int action);
    int GetAction() const { return m_action; }
    void SetTypeId(const wxString& value) { m_typeId = value; }
    void SetLabel(const wxString& value) { m_label = value; }
    void SetGroup(const wxString& value) { m_group = value; }
    void SetUri(const wxString& value) { m_uri = value; }

    wxString GetChildElementXML() const override;

private:
    wxString m_typeId;
    wxString m_label;
    wxString m_group;
    wxString m_uri;
    int m_action = kNone;
};

#pragma once
// One message type the organisation defined on the server.
#include <wx/string.h>

/// A message type: its numeric id as text, label, group (never filled by the
/// server's replies) and uri (the key it is stored under).
class MessageTypeModel {
public:
    MessageTypeModel() = default;
    MessageTypeModel(const wxString& uri, const wxString& msgId, const wxString& label)
        : m_msgId(msgId), m_label(label), m_uri(uri) {}
    MessageTypeModel(const MessageTypeModel& other) = default;
    MessageTypeModel& operator=(const MessageTypeModel& other) = default;
    virtual ~MessageTypeModel() = default;

    wxString GetMsgId() const { return m_msgId; }
    void SetMsgId(wxString value) { m_msgId = value; }
    wxString GetLabel() const { return m_label; }
    void SetLabel(wxString value) { m_label = value; }
    wxString GetGroup() const { return m_group; }
    void SetGroup(wxString value) { m_group = value; }
    wxString GetUri() const { return m_uri; }
    void SetUri(wxString value) { m_uri = value; }

private:
    wxString m_msgId;
    wxString m_label;
    wxString m_group;
    wxString m_uri;
};

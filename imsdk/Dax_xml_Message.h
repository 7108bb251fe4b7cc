/*
 * Holds one message stanza as plain values on top of the Packet base. Values enter through the
 * setters, and the inline getters hand out copies, so changing a returned text leaves the stanza
 * untouched. The setters neither check nor link their values, so they can be called in any order.
 */
#pragma once
// A parsed message stanza.
#include <wx/list.h>

#include "ImTypes.h"
#include "Packet.h"

/// A message stanza as the IM core's parser fills it.
class Dax_xml_Message : public Packet {
public:
    Dax_xml_Message() = default;
    Dax_xml_Message(const Dax_xml_Message& other) = default;
    Dax_xml_Message& operator=(const Dax_xml_Message& other) = default;
    ~Dax_xml_Message() override;  // IM core

    wxString GetBody() const;             // IM core
    MessageType GetMessageType() const;   // IM core
    void SetBody(const wxString& body) { m_body = body; }
    void SetMessageType(MessageType type) { m_messageType = type; }

    void SetReceDepart(const wxString& v) { m_receDepart = v; }
    wxString GetReceDepart() const { return m_receDepart; }
    void SetReceNumber(const wxString& v) { m_receNumber = v; }
    wxString GetReceNumber() const { return m_receNumber; }
    void SetReveGroup(const wxString& v) { m_reveGroup = v; }
    wxString GetReveGroup() const { return m_reveGroup; }
    // Kept as free text, unlike the message and reply types, so an unexpected value is stored as
    // it comes.
    void SetSmstype(const wxString& v) { m_smstype = v; }
    wxString GetSmstype() const { return m_smstype; }
    void SetReplyType(MessageReplyType v) { m_replyType = v; }
    MessageReplyType GetReplyType() const { return m_replyType; }
    void SetReplyerName(const wxString& v) { m_replyerName = v; }
    wxString GetReplyerName() const { return m_replyerName; }
    void SetReplyerMsgId(const wxString& v) { m_replyerMsgId = v; }
    wxString GetReplyerMsgId() const { return m_replyerMsgId; }
    void SetSubMsgType(const wxString& v) { m_subMsgType = v; }
    wxString GetSubMsgType() const { return m_subMsgType; }

    // Filled by the IM core's parser.
    void SetSubject(const wxString& v) { m_subject = v; }
    wxString GetSubject() const { return m_subject; }
    void SetThread(const wxString& v) { m_thread = v; }
    wxString GetThread() const { return m_thread; }

private:
    // A wxList holds untyped pointers and by default does not delete what they point to, so
    // dropping an entry leaves its object alive.
    wxList m_items;
    wxString m_body;
    MessageType m_messageType = MESSAGE_NORMAL;
    wxString m_subject;
    wxString m_thread;
    wxString m_receDepart;
    wxString m_receNumber;
    wxString m_reveGroup;
    wxString m_smstype;
    // Starts at REPLY_NONE, so a stanza offers no reply until SetReplyType is called.
    MessageReplyType m_replyType = REPLY_NONE;
    wxString m_replyerName;
    wxString m_replyerMsgId;
    wxString m_subMsgType;
};

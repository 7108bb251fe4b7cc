/*
 * Copies a message stanza: the copy constructor builds the Packet part and leaves the remaining
 * fields to the assignment operator.
 */
#include "Dax_xml_Message.h"

Dax_xml_Message::Dax_xml_Message(const Dax_xml_Message& other) : Packet(other) {
    *this = other;
}

Dax_xml_Message& Dax_xml_Message::operator=(const Dax_xml_Message& other) {
    // Without this return, self-assignment would clear m_items before the loop could read it.
    if (this == &other) return *this;
    Packet::operator=(other);
    m_items.Clear();
    // Only the data pointers are appended, so both lists refer to the same objects.
    for (wxList::compatibility_iterator n = other.m_items.GetFirst(); n; n = n->GetNext())
        m_items.Append(n->GetData());
    m_body = other.m_body;
    m_messageType = other.m_messageType;
    m_subject = other.m_subject;
    m_thread = other.m_thread;
    m_receDepart = other.m_receDepart;
    m_receNumber = other.m_receNumber;
    m_reveGroup = other.m_reveGroup;
    m_smstype = other.m_smstype;
    m_replyType = other.m_replyType;
    m_replyerName = other.m_replyerName;
    m_replyerMsgId = other.m_replyerMsgId;
    m_subMsgType = other.m_subMsgType;
    return *this;
}

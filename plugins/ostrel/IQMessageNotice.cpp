/*
 * Writes the payload of a system notice as one chain of PayloadWriter calls.
 */
#include "IQMessageNotice.h"

#include "PluginPayload.h"

wxString IQMessageNotice::GetChildElementXML() const {
    // The children follow the order of these calls, not that of the members in the class;
    // m_receivers takes no part.
    return plugincommon::PayloadWriter("jabber:iq:messageNotice")
        .Open("message")
        .OptionalChild("sender", m_sender)
        .OptionalChild("type", m_type)
        .OptionalChild("title", m_title)
        .OptionalChild("subject", m_subject)
        .OptionalChild("resource", m_resource)
        .OptionalChild("receiver", m_receiver)
        .OptionalChild("body", m_body)
        .OptionalChild("attachment", m_attachment)
        .OptionalChild("attachname", m_attachname)
        .OptionalChild("status", m_status)
        .Close("message")
        .Finish();
}

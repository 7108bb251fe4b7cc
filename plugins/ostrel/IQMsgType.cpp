/*
 * Keeps the action of a message-type request in step with its root type and writes the payload.
 */
#include "IQMsgType.h"

#include "PluginPayload.h"

void IQMsgType::SetAction(int action) {
    m_action = action;
    SetRootType(action == kGet ? "get" : "set");
}

wxString IQMsgType::GetChildElementXML() const {
    // kGet and kNone give an empty action; a list request is told by its root type "get".
    const wxString action = m_action == kAdd ? "add" : m_action == kDelete ? "delete" : "";
    plugincommon::PayloadWriter x("jabber:iq:ostrelMsgtype");
    x.Open("msgtype", action)
        .OptionalChild("typeId", m_typeId)
        .OptionalChild("label", m_label)
        .OptionalChild("group", m_group);
    if (m_action == kDelete) x.OptionalChild("uri", m_uri);
    return x.Close("msgtype").Finish();
}

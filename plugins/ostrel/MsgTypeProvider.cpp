#include "MsgTypeProvider.h"

#include "OstrelEventTypes.h"
#include "OstrelManager.h"
#include "Packet_Iq.h"
#include "PluginEvents.h"
#include "PluginReply.h"

wxIMPLEMENT_DYNAMIC_CLASS(MsgTypeProvider, IQProvider);

using plugincommon::IsNamed;
using plugincommon::SendPluginEvent;
using plugincommon::TextContent;

namespace {

struct TypeFields {
    wxString uri, typeId, label;
    bool IsComplete() const { return !uri.empty() && !typeId.empty() && !label.empty(); }
};

/// The uri, typeId and label children of a msgtype element; a later child
/// of the same name wins.
TypeFields ReadType(const wxXml2Node& msgtype) {
    TypeFields f;
    plugincommon::ForEachChild(msgtype, [&](const wxXml2Node& c) {
        if (IsNamed(c, "uri")) f.uri = TextContent(c);
        else if (IsNamed(c, "typeId")) f.typeId = TextContent(c);
        else if (IsNamed(c, "label")) f.label = TextContent(c);
    });
    return f;
}

}  // namespace

Packet_Iq* MsgTypeProvider::ParseIQ(Packet_Iq* packet) {
    if (!packet) return nullptr;
    OstrelManager* manager = OstrelManager::GetInstance();
    // The reply's type is not read: an error reply that carries an x is read
    // like any other; its error child is skipped as every child not named x.
    for (wxXml2Node x = packet->GetNode().GetFirstChildElement(); x; x = x.GetNextElement()) {
        if (!IsNamed(x, "x")) continue;
        wxXml2Node element = x.GetFirstChildElement();
        const wxString action = element.GetPropVal("action");
        if (IsNamed(element, "msgtype") && action.CmpNoCase("add") == 0) {
            const TypeFields f = ReadType(element);
            if (!f.IsComplete()) return nullptr;
            manager->PersisteSaveMsgType(f.uri, f.typeId, f.label);
            SendPluginEvent(talEVT_OSTREL_MSGTYPE_ADD, f.uri);
            return nullptr;
        }
        if (IsNamed(element, "msgtype") && action.CmpNoCase("delete") == 0) {
            wxString uri;  // the first uri child's text
            wxXml2Node c = element.GetFirstChildElement();
            while (c && !IsNamed(c, "uri")) c = c.GetNextElement();
            if (c) uri = TextContent(c);
            if (uri.empty()) return nullptr;
            manager->PersisteDeleteMsgType(uri);
            SendPluginEvent(talEVT_OSTREL_MSGTYPE_DELETE, uri);
            return nullptr;
        }
        for (; IsNamed(element, "msgtype"); element = element.GetNextElement()) {
            const TypeFields f = ReadType(element);
            if (f.IsComplete()) manager->PersisteSaveMsgType(f.uri, f.typeId, f.label);
        }
        SendPluginEvent(talEVT_OSTREL_MSGTYPE_COME);
    }
    return nullptr;
}

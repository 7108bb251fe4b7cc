#include "PluginReply.h"

#include "Packet_Iq.h"

namespace plugincommon {

wxXml2Node ReplyPayload(const Packet_Iq& reply) {
    if (reply.GetRootType().CmpNoCase("error") == 0) return wxXml2Node();
    return reply.GetNode().GetFirstChildElement();
}

bool IsNamed(const wxXml2Node& node, const wxString& name) {
    return node.GetType() == wxXML_ELEMENT_NODE && node.GetName().CmpNoCase(name) == 0;
}

}  // namespace plugincommon

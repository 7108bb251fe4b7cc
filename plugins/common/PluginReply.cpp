/*
 * Helpers with which the providers take a reply apart; an empty node means there is nothing to
 * read.
 */
#include "PluginReply.h"

#include "Packet_Iq.h"

namespace plugincommon {

wxXml2Node ReplyPayload(const Packet_Iq& reply) {
    // An error stanza may echo the request's own payload, which must not be taken for an answer.
    if (reply.GetRootType().CmpNoCase("error") == 0) return wxXml2Node();
    return reply.GetNode().GetFirstChildElement();
}

bool IsNamed(const wxXml2Node& node, const wxString& name) {
    return node.GetType() == wxXML_ELEMENT_NODE && node.GetName().CmpNoCase(name) == 0;
}

wxString TextContent(const wxXml2Node& node) {
    const wxXmlNodeType type = node.GetType();
    if (type == wxXML_TEXT_NODE || type == wxXML_CDATA_SECTION_NODE) return node.GetContent();
    wxString text;
    // Recurses, so `<a>x<b>y</b></a>` gives "xy".
    if (type == wxXML_ELEMENT_NODE)
        for (wxXml2Node c = node.GetChildren(); c; c = c.GetNext()) text += TextContent(c);
    return text;
}

}  // namespace plugincommon

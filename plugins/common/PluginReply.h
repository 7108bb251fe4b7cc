#pragma once
// Reading a reply in a provider.
#include <wx/string.h>

#include "wxXml2.h"

class Packet_Iq;

namespace plugincommon {

/// The payload element of a reply: the first child of the iq element. Empty
/// when the reply's type is "error" (any case) or the iq has no child; the
/// provider then posts nothing and changes no store.
wxXml2Node ReplyPayload(const Packet_Iq& reply);

/// Whether `node` is an element named `name`, ignoring case.
bool IsNamed(const wxXml2Node& node, const wxString& name);

/// The text below `node` (text and CDATA, in document order). Unlike
/// GetNodeContent, an entity reference is never expanded: it adds nothing.
wxString TextContent(const wxXml2Node& node);

/// Calls `visit(child)` for each child element of `parent`, in order;
/// text between elements is skipped.
template <class Visit>
void ForEachChild(const wxXml2Node& parent, Visit visit) {
    for (wxXml2Node c = parent.GetChildren(); c; c = c.GetNext())
        if (c.GetType() == wxXML_ELEMENT_NODE) visit(c);
}

}  // namespace plugincommon

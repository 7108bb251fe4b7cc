#include "RichLineExtension.h"

#include "wxXml2.h"

namespace richline {

const char* const kNamespace = "urn:talvix:richtext";

wxString MakeExtension(const wxString& messageXml) {
    return wxString("<richtext xmlns=\"") + kNamespace + "\">" + wxXml2Escape(messageXml) + "</richtext>";
}

wxString MessageXmlOf(const wxString& extensions) {
    if (extensions.empty()) return wxString();
    wxXml2Document doc;
    if (!doc.LoadFromString("<x>" + extensions + "</x>")) return wxString();
    for (wxXml2Node c = doc.GetRoot().GetFirstChildElement(); c; c = c.GetNextElement())
        if (c.GetName() == "richtext" && c.GetNamespace() == kNamespace) return c.GetNodeContent();
    return wxString();
}

}  // namespace richline

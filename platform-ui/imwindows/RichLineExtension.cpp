#include "RichLineExtension.h"

#include <cstring>

#include "wxXml2.h"

namespace richline {

const char* const kNamespace = "urn:talvix:richtext";

wxString MakeExtension(const wxString& messageXml) {
    return wxString("<richtext xmlns=\"") + kNamespace + "\">" + wxXml2Escape(messageXml) + "</richtext>";
}

namespace {

bool IsPlainXmlChar(wxUniChar::value_type c) {
    // Line ends are left to the parser, which normalises them.
    return c == 0x9 || c == 0xA || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

/// The message XML of an extension that is our element alone, as lines are
/// stored and received: escaped text with no markup inside and only the named
/// entities. Read in one pass, as a 256 KB line is read several times on the
/// GUI thread; false for any other form, which the parser reads.
bool ReadLoneElement(const wxString& extensions, wxString& messageXml) {
    const wxString open = wxString("<richtext xmlns=\"") + kNamespace + "\">";
    const wxString close = "</richtext>";
    if (extensions.length() < open.length() + close.length() || !extensions.StartsWith(open) ||
        !extensions.EndsWith(close))
        return false;
    static const struct {
        const char* name;
        wxUniChar::value_type c;
    } kEntities[] = {{"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};
    wxString out;
    out.reserve(extensions.length());
    const wxString::const_iterator end = extensions.end() - close.length();
    for (wxString::const_iterator it = extensions.begin() + open.length(); it != end; ++it) {
        const wxUniChar::value_type c = (*it).GetValue();
        if (c == '<' || !IsPlainXmlChar(c)) return false;
        if (c != '&') {
            out += *it;
            continue;
        }
        bool known = false;
        for (const auto& entity : kEntities) {
            const size_t length = strlen(entity.name);
            if (static_cast<size_t>(end - it) <= length) continue;
            size_t same = 0;
            for (wxString::const_iterator at = it + 1; same < length && *at == entity.name[same]; ++at) ++same;
            if (same != length) continue;
            out += wxUniChar(entity.c);
            it += length;
            known = true;
            break;
        }
        if (!known) return false;
    }
    messageXml.swap(out);
    return true;
}

}  // namespace

wxString MessageXmlOf(const wxString& extensions) {
    if (extensions.empty()) return wxString();
    wxString lone;
    if (ReadLoneElement(extensions, lone)) return lone;
    wxXml2Document doc;
    if (!doc.LoadFromString("<x>" + extensions + "</x>")) return wxString();
    for (wxXml2Node c = doc.GetRoot().GetFirstChildElement(); c; c = c.GetNextElement())
        if (c.GetName() == "richtext" && c.GetNamespace() == kNamespace) return c.GetNodeContent();
    return wxString();
}

}  // namespace richline

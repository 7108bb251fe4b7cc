#include "MessageXmlWriter.h"

#include <vector>

#include <wx/xml/xml.h>

namespace glyphpad {
namespace {

bool IsXmlChar(wxUniChar::value_type c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

enum class Escape { Text, Attribute };

void AppendEscaped(wxString& out, const wxString& text, Escape mode) {
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
        const wxUniChar::value_type c = (*it).GetValue();
        switch (c) {
            case '&': out += "&amp;"; continue;
            case '<': out += "&lt;"; continue;
            case '>': out += "&gt;"; continue;
            case '\r': out += "&#xD;"; continue;
            default: break;
        }
        if (mode == Escape::Attribute) {
            if (c == '"') { out += "&quot;"; continue; }
            if (c == '\t') { out += "&#x9;"; continue; }
            if (c == '\n') { out += "&#xA;"; continue; }
        }
        if (IsXmlChar(c)) out += *it;
    }
}

void AppendCData(wxString& out, const wxString& text) {
    // "]]>" would end the section: it is split across two.
    out += "<![CDATA[";
    size_t from = 0;
    for (size_t end = text.find("]]>"); end != wxString::npos; end = text.find("]]>", from)) {
        out.append(text, from, end + 2 - from);
        out += "]]><![CDATA[";
        from = end + 2;
    }
    for (wxString::const_iterator it = text.begin() + static_cast<std::ptrdiff_t>(from); it != text.end(); ++it)
        if (IsXmlChar((*it).GetValue())) out += *it;
    out += "]]>";
}

void AppendStartTag(wxString& out, const wxXmlNode& element) {
    out += '<';
    out += element.GetName();
    for (const wxXmlAttribute* a = element.GetAttributes(); a; a = a->GetNext()) {
        out += ' ';
        out += a->GetName();
        out += "=\"";
        AppendEscaped(out, a->GetValue(), Escape::Attribute);
        out += '"';
    }
}

}  // namespace

wxString WriteMessageXml(const wxXmlNode& root) {
    wxString out;
    if (root.GetType() != wxXML_ELEMENT_NODE) return out;
    // Each element whose children are being written; walked without
    // recursion, as deep as the tree is.
    std::vector<const wxXmlNode*> open;
    const wxXmlNode* node = &root;
    for (;;) {
        bool descended = false;
        switch (node->GetType()) {
            case wxXML_ELEMENT_NODE:
                AppendStartTag(out, *node);
                if (node->GetChildren()) {
                    out += '>';
                    open.push_back(node);
                    node = node->GetChildren();
                    descended = true;
                } else {
                    out += "/>";
                }
                break;
            case wxXML_TEXT_NODE:
                AppendEscaped(out, node->GetContent(), Escape::Text);
                break;
            case wxXML_CDATA_SECTION_NODE:
                AppendCData(out, node->GetContent());
                break;
            default:
                break;
        }
        if (descended) continue;
        // The next node: a sibling, else the next sibling of the nearest open element.
        while (!open.empty() && !node->GetNext()) {
            node = open.back();
            open.pop_back();
            out += "</";
            out += node->GetName();
            out += '>';
        }
        if (open.empty()) break;
        node = node->GetNext();
    }
    return out;
}

}  // namespace glyphpad

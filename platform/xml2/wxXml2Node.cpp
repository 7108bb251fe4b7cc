#include <libxml/tree.h>

#include "wxXml2.h"
#include "wxXml2Internal.h"

using talvix::xml2::FromXml;
using talvix::xml2::XmlString;

namespace {

inline xmlNodePtr N(void* p) { return static_cast<xmlNodePtr>(p); }

inline const xmlChar* U(const wxScopedCharBuffer& b) { return reinterpret_cast<const xmlChar*>(b.data()); }

bool IsElement(xmlNodePtr n) { return n && n->type == XML_ELEMENT_NODE; }

}  // namespace

wxXmlNodeType wxXml2Node::GetType() const {
    return m_node ? static_cast<wxXmlNodeType>(N(m_node)->type) : static_cast<wxXmlNodeType>(0);
}

wxString wxXml2Node::GetName() const {
    if (!m_node) return {};
    xmlNodePtr n = N(m_node);
    if (n->type == XML_TEXT_NODE || n->type == XML_COMMENT_NODE || n->type == XML_CDATA_SECTION_NODE) {
        return {};
    }
    return FromXml(n->name);
}

wxString wxXml2Node::GetContent() const {
    if (!m_node) return {};
    xmlNodePtr n = N(m_node);
    if (n->type == XML_ELEMENT_NODE) return {};
    return FromXml(n->content);
}

wxString wxXml2Node::GetNodeContent() const {
    if (!m_node) return {};
    XmlString s(xmlNodeGetContent(N(m_node)));
    return s.str();
}

wxString wxXml2Node::GetNamespace() const {
    if (!m_node) return {};
    xmlNodePtr n = N(m_node);
    return (IsElement(n) && n->ns) ? FromXml(n->ns->href) : wxString();
}

wxXml2Node wxXml2Node::GetChildren() const {
    if (!m_node) return {};
    xmlNodePtr n = N(m_node);
    // Attributes hang off ->properties, not ->children; entity references
    // point into the DTD, which callers must never walk into.
    if (n->type != XML_ELEMENT_NODE || !n->children) return {};
    return wxXml2Node(m_doc, n->children);
}

wxXml2Node wxXml2Node::GetNext() const {
    if (!m_node || !N(m_node)->next) return {};
    return wxXml2Node(m_doc, N(m_node)->next);
}

wxXml2Node wxXml2Node::GetParent() const {
    if (!m_node) return {};
    xmlNodePtr p = N(m_node)->parent;
    if (!p || p->type == XML_DOCUMENT_NODE) return {};
    return wxXml2Node(m_doc, p);
}

wxXml2Node wxXml2Node::GetFirstChildElement() const {
    for (wxXml2Node c = GetChildren(); c; c = c.GetNext())
        if (IsElement(N(c.m_node))) return c;
    return {};
}

wxXml2Node wxXml2Node::GetNextElement() const {
    for (wxXml2Node c = GetNext(); c; c = c.GetNext())
        if (IsElement(N(c.m_node))) return c;
    return {};
}

bool wxXml2Node::HasName(const char* name) const {
    return IsElement(N(m_node)) && name && xmlStrEqual(N(m_node)->name, reinterpret_cast<const xmlChar*>(name));
}

bool wxXml2Node::Is(const char* name, const char* uri) const {
    const xmlNodePtr n = N(m_node);
    if (!IsElement(n) || !uri || !n->ns || !xmlStrEqual(n->ns->href, reinterpret_cast<const xmlChar*>(uri))) return false;
    return !name || xmlStrEqual(n->name, reinterpret_cast<const xmlChar*>(name));
}

void wxXml2Node::GetPropVals(std::initializer_list<std::pair<const char*, wxString*>> wanted) const {
    if (!IsElement(N(m_node))) return;
    for (xmlAttrPtr attr = N(m_node)->properties; attr; attr = attr->next) {
        for (const auto& w : wanted) {
            if (!w.second || !xmlStrEqual(attr->name, reinterpret_cast<const xmlChar*>(w.first))) continue;
            const xmlNode* text = attr->children;
            if (!text) {
                w.second->clear();
            } else if (text->type == XML_TEXT_NODE && !text->next) {
                *w.second = FromXml(text->content);  // the usual case: one text node
            } else {
                *w.second = XmlString(xmlNodeListGetString(N(m_node)->doc, attr->children, 1)).str();
            }
            break;
        }
    }
}

bool wxXml2Node::HasProp(const wxString& name) const {
    if (!IsElement(N(m_node))) return false;
    return xmlHasProp(N(m_node), U(name.utf8_str())) != nullptr;
}

bool wxXml2Node::GetPropVal(const wxString& name, wxString* value) const {
    if (!IsElement(N(m_node))) return false;
    xmlAttrPtr attr = xmlHasProp(N(m_node), U(name.utf8_str()));
    if (!attr) {
        // libxml2 keeps namespace declarations apart from attributes; callers
        // read the default namespace as the "xmlns" attribute.
        if (name != "xmlns") return false;
        for (xmlNsPtr ns = N(m_node)->nsDef; ns; ns = ns->next) {
            if (!ns->prefix) {
                if (value) *value = FromXml(ns->href);
                return true;
            }
        }
        return false;
    }
    if (value) {
        XmlString s(xmlNodeListGetString(N(m_node)->doc, attr->children, 1));
        *value = s.str();
    }
    return true;
}

wxString wxXml2Node::GetPropVal(const wxString& name, const wxString& defaultValue) const {
    wxString value;
    return GetPropVal(name, &value) ? value : defaultValue;
}

wxXml2Node wxXml2Node::AddChild(const wxString& name) {
    if (!IsElement(N(m_node))) return {};
    xmlNodePtr child = xmlNewDocNode(N(m_node)->doc, nullptr, U(name.utf8_str()), nullptr);
    if (!child) return {};
    xmlAddChild(N(m_node), child);
    return wxXml2Node(m_doc, child);
}

wxXml2Node wxXml2Node::AddChild(const wxXml2Node& other) {
    if (!IsElement(N(m_node)) || !other.m_node) return {};
    xmlNodePtr copy = xmlDocCopyNode(N(other.m_node), N(m_node)->doc, 1);
    if (!copy) return {};
    xmlNodePtr added = xmlAddChild(N(m_node), copy);  // may merge adjacent text
    if (added != copy && added == nullptr) {
        xmlFreeNode(copy);
        return {};
    }
    return wxXml2Node(m_doc, added);
}

wxXml2Node wxXml2Node::AddTextChild(const wxString& name, const wxString& text) {
    wxXml2Node child = AddChild(name);
    child.AddText(text);
    return child;
}

void wxXml2Node::AddText(const wxString& text) {
    if (!IsElement(N(m_node)) || text.empty()) return;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    xmlNodePtr t = xmlNewDocTextLen(N(m_node)->doc, U(utf8), static_cast<int>(utf8.length()));
    if (t && !xmlAddChild(N(m_node), t)) xmlFreeNode(t);
}

void wxXml2Node::AddProperty(const wxString& name, const wxString& value) {
    if (!IsElement(N(m_node))) return;
    xmlSetProp(N(m_node), U(name.utf8_str()), U(value.utf8_str()));
}

bool wxXml2Node::DeleteProperty(const wxString& name) {
    if (!IsElement(N(m_node))) return false;
    return xmlUnsetProp(N(m_node), U(name.utf8_str())) == 0;
}

void wxXml2Node::RemoveNonElementChildren() {
    if (!IsElement(N(m_node))) return;
    for (xmlNodePtr c = N(m_node)->children; c;) {
        xmlNodePtr next = c->next;
        if (c->type != XML_ELEMENT_NODE) {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
        c = next;
    }
}

void wxXml2Node::SetNamespace(const wxString& uri) {
    if (!IsElement(N(m_node))) return;
    xmlNsPtr ns = xmlNewNs(N(m_node), U(uri.utf8_str()), nullptr);
    if (ns) xmlSetNs(N(m_node), ns);
}

wxString wxXml2Node::ToString() const {
    if (!m_node) return {};
    xmlBufferPtr buf = xmlBufferCreate();
    if (!buf) return {};
    xmlNodeDump(buf, N(m_node)->doc, N(m_node), 0, 0);
    wxString out = FromXml(xmlBufferContent(buf));
    xmlBufferFree(buf);
    return out;
}

namespace {

// XML 1.0 Char: #x9 | #xA | #xD | [#x20-#xD7FF] | [#xE000-#xFFFD] | [#x10000-#x10FFFF]
bool IsXmlChar(wxUniChar::value_type c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

wxString wxXml2Escape(const wxString& text) {
    wxString out;
    out.reserve(text.length() + text.length() / 8);
    // Runs of characters taken as they are go in whole: a long text is
    // escaped by the few places where it changes, not character by character.
    const wxStringCharType* const chars = text.wx_str();
    const size_t length = text.length();
    size_t run = 0;
    for (size_t i = 0; i < length; ++i) {
        const wxUniChar::value_type c = static_cast<wxUniChar::value_type>(chars[i]);
        const wxStringCharType* entity = nullptr;
        switch (c) {
            case '&': entity = wxS("&amp;"); break;
            case '<': entity = wxS("&lt;"); break;
            case '>': entity = wxS("&gt;"); break;
            case '"': entity = wxS("&quot;"); break;
            default:
                if (IsXmlChar(c)) continue;
        }
        out.append(chars + run, i - run);
        if (entity) out.append(entity);
        run = i + 1;
    }
    out.append(chars + run, length - run);
    return out;
}

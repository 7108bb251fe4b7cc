/*
 * Parses the text into a libxml2 document, then copies that tree into wx nodes and lets the
 * document go. The copy keeps a stack of elements whose children are still to be copied instead of
 * recursing. Elements are taken from the stack last in, first out, yet the order of the document
 * holds, because an element's whole child list is attached in one go.
 */
#include "MessageXmlReader.h"

#include <utility>
#include <vector>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <wx/xml/xml.h>

namespace glyphpad {
namespace {

struct DocFree {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

wxString FromXml(const xmlChar* text) {
    return text ? wxString::FromUTF8(reinterpret_cast<const char*>(text)) : wxString();
}

bool IsBlankOnly(const xmlChar* text) {
    // Missing content counts as blank, so such a text node is left out.
    if (!text) return true;
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    return true;
}

std::unique_ptr<wxXmlNode> ElementOf(const xmlNode* from) {
    auto element = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, FromXml(from->name));
    wxXmlAttribute* last = nullptr;
    for (const xmlAttr* a = from->properties; a; a = a->next) {
        // Returns a new string that the caller must release with xmlFree, after FromXml has
        // converted it.
        xmlChar* value = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
        auto* attribute = new wxXmlAttribute(FromXml(a->name), FromXml(value));
        xmlFree(value);
        // Appended after the last one, not by walking the list each time.
        if (last) last->SetNext(attribute);
        else element->SetAttributes(attribute);
        last = attribute;
    }
    return element;
}

}  // namespace

std::unique_ptr<wxXmlNode> ReadMessageXml(const wxString& xml, int maxDepth) {
    const wxScopedCharBuffer utf8 = xml.utf8_str();
    std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(utf8.data(), static_cast<int>(utf8.length()), nullptr, "UTF-8",
                                                       XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) return nullptr;
    std::unique_ptr<wxXmlNode> top = ElementOf(root);
    // Each element still to copy, with its copy and the copy's last child.
    struct Pending {
        const xmlNode* from;
        wxXmlNode* to;
        int depth;
    };
    std::vector<Pending> pending{{root, top.get(), 1}};
    while (!pending.empty()) {
        // Copied, not referenced: the pop and the later push_back would leave a reference
        // dangling.
        const Pending at = pending.back();
        pending.pop_back();
        wxXmlNode* last = nullptr;
        auto append = [&](wxXmlNode* child) {
            // Inserting after the known last child avoids a walk along the siblings for each one
            // added.
            if (last) at.to->InsertChildAfter(child, last);
            else at.to->AddChild(child);
            last = child;
        };
        for (const xmlNode* c = at.from->children; c; c = c->next) {
            if (c->type == XML_ELEMENT_NODE) {
                // The root has depth 1. With a maxDepth of 2 its children pass and a grandchild
                // element ends the read; the part copied so far is freed with top.
                if (at.depth >= maxDepth) return nullptr;
                // Ownership passes to the parent in append; the pointer kept in pending only
                // borrows it.
                wxXmlNode* element = ElementOf(c).release();
                append(element);
                pending.push_back({c, element, at.depth + 1});
            } else if (c->type == XML_TEXT_NODE && !IsBlankOnly(c->content)) {
                append(new wxXmlNode(wxXML_TEXT_NODE, wxString(), FromXml(c->content)));
            } else if (c->type == XML_CDATA_SECTION_NODE) {
                // Kept even when it holds blanks only, unlike a text node.
                append(new wxXmlNode(wxXML_CDATA_SECTION_NODE, wxString(), FromXml(c->content)));
            }
        }
    }
    return top;
}

}  // namespace glyphpad

#include "StanzaDocument.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gloox/tag.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>

#include "StanzaSize.h"
#include "wxXml2.h"
#include "wxXml2Internal.h"  // the parser's one-time set-up

namespace chatkernel {

void FreeXmlDoc::operator()(_xmlDoc* doc) const { xmlFreeDoc(doc); }

namespace {

// Deeper stanzas take the text path, where the parser's own depth limit
// decides, as it always has.
constexpr int kMaxDepth = 128;

/// Characters as the size limit counts them: bytes that begin one.
size_t Chars(const std::string& s) {
    size_t n = 0;
    for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

/// What one pass over a text or attribute value found.
struct ValueScan {
    bool ok = true;        ///< only characters XML allows, no carriage return
    bool blanks = false;   ///< a tab or line feed (an attribute's become spaces when parsed)
    size_t written = 0;    ///< characters of its escaped form in the stanza's text
};

/// Checks the UTF-8 of `s` for characters the parser refuses, and counts
/// the characters it takes escaped as gloox writes it (& < > ' ").
ValueScan ScanValue(const std::string& s) {
    ValueScan scan;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    const unsigned char* const end = p + s.size();
    while (p < end) {
        const unsigned c = *p;
        if (c < 0x80) {
            if (c < 0x20) {
                if (c != '\t' && c != '\n') return ValueScan{false};
                scan.blanks = true;
            }
            scan.written += c == '&' ? 5 : (c == '<' || c == '>') ? 4 : (c == '\'' || c == '"') ? 6 : 1;
            ++p;
            continue;
        }
        int len;
        unsigned cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2, cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3, cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4, cp = c & 0x07;
        } else {
            return ValueScan{false};
        }
        if (end - p < len) return ValueScan{false};
        for (int i = 1; i < len; ++i) {
            if ((p[i] & 0xC0) != 0x80) return ValueScan{false};
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        const bool shortest = len == 2 || (len == 3 && cp >= 0x800) || (len == 4 && cp >= 0x10000);
        if (!shortest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
            return ValueScan{false};
        p += len;
        ++scan.written;
    }
    return scan;
}

/// Whether `s` is a name without colon that the parser takes (plain ASCII
/// names checked here, others by libxml2 once their UTF-8 is sound: it
/// would read broken UTF-8 as Latin-1).
bool ValidName(const std::string& s) {
    if (s.empty()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80)
            return ScanValue(s).ok && xmlValidateNCName(reinterpret_cast<const xmlChar*>(s.c_str()), 0) == 0;
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool other = (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!letter && (i == 0 || !other)) return false;
    }
    return true;
}

const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

/// Builds the document element by element, counting the text's characters.
class Builder {
public:
    explicit Builder(xmlDocPtr doc) : m_doc(doc) {}

    size_t Written() const { return m_written; }

    bool Element(const gloox::Tag& tag, xmlNodePtr parent, int depth) {
        if (depth > kMaxDepth) return false;
        const std::string& prefix = tag.prefix();
        if (!ValidName(tag.name()) || (!prefix.empty() && (!ValidName(prefix) || prefix == "xml" || prefix == "xmlns")))
            return false;
        xmlNodePtr node = xmlNewDocNode(m_doc, nullptr, X(tag.name()), nullptr);
        if (!node) return false;
        if (parent)
            xmlAddChild(parent, node);
        else
            xmlDocSetRootElement(m_doc, node);
        const size_t qname = Chars(tag.name()) + (prefix.empty() ? 0 : Chars(prefix) + 1);
        m_written += 1 + qname;  // "<name"
        // Declarations first: an attribute may use a prefix declared after it.
        // (gloox works each attribute's prefix out when asked: asked once.)
        m_attributes.clear();
        for (const gloox::Tag::Attribute* a : tag.attributes()) {
            const Attr attr{a, &a->prefix()};
            const bool declaration = *attr.prefix == "xmlns" || (attr.prefix->empty() && a->name() == "xmlns");
            if (!declaration)
                m_attributes.push_back(attr);
            else if (!AddDeclaration(attr, node))
                return false;
        }
        xmlNsPtr ns = xmlSearchNs(m_doc, node, prefix.empty() ? nullptr : X(prefix));
        if (!prefix.empty() && !ns) return false;
        xmlSetNs(node, ns);
        for (const Attr& attr : m_attributes)
            if (!AddAttribute(attr, node)) return false;

        const gloox::TagList& children = tag.children();
        const std::string text = tag.cdata();
        if (children.empty() && text.empty()) {
            m_written += 2;  // "/>"
            return true;
        }
        if (!children.empty() && !text.empty()) return false;  // their order is not known here
        m_written += 1 + 2 + qname + 1;  // ">" ... "</name>"
        if (!text.empty()) {
            const ValueScan scan = ScanValue(text);
            if (!scan.ok) return false;
            m_written += scan.written;
            xmlAddChild(node, xmlNewDocTextLen(m_doc, X(text), static_cast<int>(text.size())));
        }
        for (const gloox::Tag* child : children)
            if (!Element(*child, node, depth + 1)) return false;
        return true;
    }

private:
    struct Attr {
        const gloox::Tag::Attribute* a;
        const std::string* prefix;
    };

    bool AddDeclaration(const Attr& attr, xmlNodePtr node) {
        const gloox::Tag::Attribute& a = *attr.a;
        const bool isDefault = attr.prefix->empty();
        if (a.value().empty() || (!isDefault && (!ValidName(a.name()) || a.name() == "xmlns"))) return false;
        // The parser drops declarations of the reserved namespaces.
        if (a.value() == reinterpret_cast<const char*>(XML_XML_NAMESPACE) || a.value() == "http://www.w3.org/2000/xmlns/")
            return false;
        // The parser keeps an ampersand in a namespace name as "&#38;".
        if (a.value().find('&') != std::string::npos) return false;
        const ValueScan scan = ScanValue(a.value());
        if (!scan.ok || scan.blanks) return false;
        // Null when the node already declares the prefix: a repeated attribute.
        if (!xmlNewNs(node, X(a.value()), isDefault ? nullptr : X(a.name()))) return false;
        m_written += AttributeChars(attr, scan);
        return true;
    }

    bool AddAttribute(const Attr& attr, xmlNodePtr node) {
        const gloox::Tag::Attribute& a = *attr.a;
        if (!ValidName(a.name())) return false;
        xmlNsPtr ns = nullptr;
        if (!attr.prefix->empty()) {
            // "xml" is known to every document; other prefixes must be declared in the stanza.
            if (!ValidName(*attr.prefix)) return false;
            ns = xmlSearchNs(m_doc, node, X(*attr.prefix));
            if (!ns) return false;
        }
        const xmlChar* name = X(a.name());
        for (xmlAttrPtr p = node->properties; p; p = p->next) {
            const bool sameNs = p->ns == ns || (p->ns && ns && xmlStrEqual(p->ns->href, ns->href));
            if (sameNs && xmlStrEqual(p->name, name)) return false;
        }
        const ValueScan scan = ScanValue(a.value());
        if (!scan.ok) return false;
        if (scan.blanks) {
            // As the parser normalises an attribute value: tab and line feed become spaces.
            m_value = a.value();
            for (char& c : m_value)
                if (c == '\t' || c == '\n') c = ' ';
            xmlNewNsProp(node, ns, name, X(m_value));
        } else {
            xmlNewNsProp(node, ns, name, X(a.value()));
        }
        m_written += AttributeChars(attr, scan);
        return true;
    }

    /// Characters of ` name='value'` in the stanza's text.
    static size_t AttributeChars(const Attr& attr, const ValueScan& value) {
        const size_t qname = Chars(attr.a->name()) + (attr.prefix->empty() ? 0 : Chars(*attr.prefix) + 1);
        return 1 + qname + 2 + value.written + 1;
    }

    xmlDocPtr m_doc;
    size_t m_written = 0;
    std::string m_value;               // a normalised attribute value
    std::vector<Attr> m_attributes;    // the element's, other than declarations
};

}  // namespace

XmlDocPtr StanzaDocument(const gloox::Tag& tag, size_t* chars) {
    talvix::xml2::InitParser();
    XmlDocPtr doc(xmlNewDoc(BAD_CAST "1.0"));
    if (!doc) return nullptr;
    // Names from a dictionary, as the parser keeps them: thousands of
    // elements of a reply share a handful of names.
    doc->dict = xmlDictCreate();
    // As a parse of UTF-8 text records it: written out again, characters stay as they are.
    doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
    Builder builder(doc.get());
    if (!doc->dict || !builder.Element(tag, nullptr, 0)) return nullptr;
    *chars = builder.Written();
    return doc;
}

XmlDocPtr ParsedStanzaDocument(const gloox::Tag& tag, size_t maxChars, size_t* chars) {
    XmlDocPtr built = StanzaDocument(tag, chars);
    if (built) return *chars > maxChars ? nullptr : std::move(built);
    const std::string text = tag.xml();
    *chars = Chars(text);
    if (*chars > maxChars) return nullptr;
    wxXml2Document parsed;
    if (!parsed.LoadFromUtf8(text.data(), text.size())) return nullptr;
    return XmlDocPtr(static_cast<_xmlDoc*>(parsed.ReleaseIfSole()));
}

XmlDocPtr ParsedLongMessage(const gloox::Tag& tag, size_t* arrivedBytes, std::string* head) {
    const std::string text = tag.xml();
    *arrivedBytes = ArrivedBytes(wxString::FromUTF8(text.data(), text.size()));
    if (*arrivedBytes > StanzaLimit() + kServerAddedBytes) {
        *head = text.substr(0, std::min<size_t>(text.size(), 8 * 1024));
        return nullptr;
    }
    wxXml2Document parsed;
    if (!parsed.LoadFromUtf8(text.data(), text.size())) return nullptr;
    return XmlDocPtr(static_cast<_xmlDoc*>(parsed.ReleaseIfSole()));
}

}  // namespace chatkernel

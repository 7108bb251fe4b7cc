/*
 * Walks a wx node tree and appends it as XML text to a string the caller owns. Escaping has two
 * layers: the Put functions make the XML itself, and Sink, through which all output passes, may
 * escape that XML once more on its way into the string. Both layers copy unchanged stretches whole
 * and stop only at characters that need replacing or dropping. The walk keeps a stack of open
 * elements, which also supplies the end tags.
 */
#include "MessageXmlWriter.h"

#include <vector>

#include <wx/xml/xml.h>

namespace glyphpad {
namespace {

// Surrogates, U+FFFE, U+FFFF and the control characters below a space, other than tab, line feed
// and carriage return, are refused.
bool IsXmlChar(wxUniChar::value_type c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

/// Where the XML text goes: as it is, or escaped once more as wxXml2Escape
/// escapes it (the XML carried as the text of an element), without making
/// the plain text first.
class Sink {
public:
    Sink(wxString& out, XmlTextForm form) : m_out(out), m_form(form) {}

    void Put(const wxStringCharType* chars, size_t length) {
        if (m_form == XmlTextForm::AsItIs) {
            m_out.append(chars, length);
            return;
        }
        // Start of the stretch not yet copied. In the escaped form an incoming "&lt;" leaves as
        // "&amp;lt;", so one round of unescaping gives the XML back.
        size_t run = 0;
        for (size_t i = 0; i < length; ++i) {
            const wxStringCharType* entity = nullptr;
            switch (chars[i]) {
                case '&': entity = wxS("&amp;"); break;
                case '<': entity = wxS("&lt;"); break;
                case '>': entity = wxS("&gt;"); break;
                case '"': entity = wxS("&quot;"); break;
                // Continues the for loop, not the switch: an ordinary character just lengthens the
                // stretch.
                default: continue;
            }
            m_out.append(chars + run, i - run);
            m_out.append(entity);
            run = i + 1;
        }
        m_out.append(chars + run, length - run);
    }
    void Put(const wxStringCharType* text) { Put(text, wxStrlen(text)); }
    void Put(const wxString& text) { Put(text.wx_str(), text.length()); }

private:
    wxString& m_out;
    XmlTextForm m_form;
};

enum class Escape { Text, Attribute };

void PutEscaped(Sink& out, const wxString& text, Escape mode) {
    // Runs of characters taken as they are go in whole.
    const wxStringCharType* const chars = text.wx_str();
    const size_t length = text.length();
    size_t run = 0;
    for (size_t i = 0; i < length; ++i) {
        const wxUniChar::value_type c = static_cast<wxUniChar::value_type>(chars[i]);
        const wxStringCharType* reference = nullptr;
        switch (c) {
            case '&': reference = wxS("&amp;"); break;
            case '<': reference = wxS("&lt;"); break;
            // Escaped in text as well, since a bare "]]>" is not allowed there.
            case '>': reference = wxS("&gt;"); break;
            case '\r': reference = wxS("&#xD;"); break;
            case '"': if (mode == Escape::Attribute) reference = wxS("&quot;"); break;
            case '\t': if (mode == Escape::Attribute) reference = wxS("&#x9;"); break;
            case '\n': if (mode == Escape::Attribute) reference = wxS("&#xA;"); break;
            default: break;
        }
        // Past this line the character is either replaced or, having no reference, dropped. For
        // "a", U+0001, "&", "b" the output is "a&amp;b": the control character ends the first
        // stretch and nothing is put in its place.
        if (!reference && IsXmlChar(c)) continue;
        out.Put(chars + run, i - run);
        if (reference) out.Put(reference);
        run = i + 1;
    }
    out.Put(chars + run, length - run);
}

/// Characters XML cannot carry left out.
void PutXmlChars(Sink& out, const wxStringCharType* chars, size_t length) {
    size_t run = 0;
    for (size_t i = 0; i < length; ++i) {
        if (IsXmlChar(static_cast<wxUniChar::value_type>(chars[i]))) continue;
        out.Put(chars + run, i - run);
        run = i + 1;
    }
    out.Put(chars + run, length - run);
}

void PutCData(Sink& out, const wxString& text) {
    // "]]>" would end the section: it is split across two.
    out.Put(wxS("<![CDATA["));
    size_t from = 0;
    for (size_t end = text.find("]]>"); end != wxString::npos; end = text.find("]]>", from)) {
        // Takes both brackets but leaves the ">" to open the next section. "a]]>b" becomes one
        // section holding "a]]" and one holding ">b", so neither contains the end mark.
        PutXmlChars(out, text.wx_str() + from, end + 2 - from);
        out.Put(wxS("]]><![CDATA["));
        from = end + 2;
    }
    PutXmlChars(out, text.wx_str() + from, text.length() - from);
    out.Put(wxS("]]>"));
}

// Leaves the tag unclosed, because the caller ends it with ">" or "/>" depending on whether there
// are children.
void PutStartTag(Sink& out, const wxXmlNode& element) {
    out.Put(wxS("<"));
    out.Put(element.GetName());
    for (const wxXmlAttribute* a = element.GetAttributes(); a; a = a->GetNext()) {
        out.Put(wxS(" "));
        out.Put(a->GetName());
        out.Put(wxS("=\""));
        PutEscaped(out, a->GetValue(), Escape::Attribute);
        out.Put(wxS("\""));
    }
}

}  // namespace

void AppendMessageXml(wxString& out, const wxXmlNode& root, XmlTextForm form) {
    // Any other kind of node appends nothing and leaves the string as it was.
    if (root.GetType() != wxXML_ELEMENT_NODE) return;
    Sink sink(out, form);
    // Each element whose children are being written; walked without
    // recursion, as deep as the tree is.
    std::vector<const wxXmlNode*> open;
    const wxXmlNode* node = &root;
    for (;;) {
        bool descended = false;
        switch (node->GetType()) {
            case wxXML_ELEMENT_NODE:
                PutStartTag(sink, *node);
                if (node->GetChildren()) {
                    sink.Put(wxS(">"));
                    // Only elements with children are pushed, so each entry still owes an end tag;
                    // an empty element has already closed itself.
                    open.push_back(node);
                    node = node->GetChildren();
                    descended = true;
                } else {
                    sink.Put(wxS("/>"));
                }
                break;
            case wxXML_TEXT_NODE:
                PutEscaped(sink, node->GetContent(), Escape::Text);
                break;
            case wxXML_CDATA_SECTION_NODE:
                PutCData(sink, node->GetContent());
                break;
            // Writes nothing for other kinds of node, but the walk still goes on to their
            // siblings.
            default:
                break;
        }
        if (descended) continue;
        // The next node: a sibling, else the next sibling of the nearest open element.
        while (!open.empty() && !node->GetNext()) {
            node = open.back();
            open.pop_back();
            sink.Put(wxS("</"));
            sink.Put(node->GetName());
            sink.Put(wxS(">"));
        }
        // An empty stack means the root is done. Stopping before GetNext keeps the root's own
        // siblings out of the text.
        if (open.empty()) break;
        node = node->GetNext();
    }
}

wxString WriteMessageXml(const wxXmlNode& root) {
    wxString out;
    AppendMessageXml(out, root, XmlTextForm::AsItIs);
    return out;
}

}  // namespace glyphpad

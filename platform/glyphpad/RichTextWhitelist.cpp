#include "RichTextWhitelist.h"

#include <wx/xml/xml.h>

#include "PictureKind.h"
#include "RichTextStyleValues.h"

namespace glyphpad {
namespace {

/// Appends children in order without walking the list for each one.
class Children {
public:
    explicit Children(wxXmlNode& parent) : m_parent(parent) {}
    void Add(std::unique_ptr<wxXmlNode> child) {
        wxXmlNode* added = child.release();
        if (m_last) m_parent.InsertChildAfter(added, m_last);
        else m_parent.AddChild(added);
        m_last = added;
    }

private:
    wxXmlNode& m_parent;
    wxXmlNode* m_last = nullptr;
};

std::unique_ptr<wxXmlNode> Element(const wxString& name) {
    return std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, name);
}

bool IsElement(const wxXmlNode& node) {
    return node.GetType() == wxXML_ELEMENT_NODE;
}

bool IsText(const wxXmlNode& node) {
    return node.GetType() == wxXML_TEXT_NODE || node.GetType() == wxXML_CDATA_SECTION_NODE;
}

void CopyStyle(const wxXmlNode& from, wxXmlNode& to, StyleScope scope) {
    for (const wxXmlAttribute* a = from.GetAttributes(); a; a = a->GetNext())
        if (const auto value = SaneStyleValue(scope, a->GetName(), a->GetValue())) to.AddAttribute(a->GetName(), *value);
}

/// The text and CDATA pieces of `from`, each as it is (the reader strips
/// quotes piece by piece); elements and comments inside are left out.
void CopyText(const wxXmlNode& from, wxXmlNode& to) {
    Children children(to);
    for (const wxXmlNode* c = from.GetChildren(); c; c = c->GetNext())
        if (IsText(*c)) children.Add(std::make_unique<wxXmlNode>(c->GetType(), wxString(), c->GetContent()));
}

/// The whole text of `node` joined, for elements that hold one value.
wxString Content(const wxXmlNode& node) {
    wxString text;
    for (const wxXmlNode* c = node.GetChildren(); c; c = c->GetNext())
        if (IsText(*c)) text += c->GetContent();
    return text;
}

std::unique_ptr<wxXmlNode> TextElement(const wxString& name, const wxString& text) {
    auto element = Element(name);
    element->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), text));
    return element;
}

/// A character our writer puts in a "symbol" element because XML text
/// cannot carry it: control characters other than line ends, the double
/// quote, and characters beyond the basic plane.
bool IsSymbolCharacter(long c) {
    return (c > 0 && c < 0x20 && c != '\n' && c != '\r') || c == '"' || (c >= 0x10000 && c <= 0x10FFFF);
}

std::unique_ptr<wxXmlNode> Symbol(const wxXmlNode& from) {
    long c = 0;
    if (!Content(from).Strip(wxString::both).ToLong(&c, 10) || !IsSymbolCharacter(c)) return nullptr;
    auto symbol = TextElement("symbol", wxString::Format("%ld", c));
    CopyStyle(from, *symbol, StyleScope::Character);
    return symbol;
}

std::unique_ptr<wxXmlNode> Text(const wxXmlNode& from) {
    auto text = Element("text");
    CopyStyle(from, *text, StyleScope::Character);
    CopyText(from, *text);
    return text;
}

/// Whole bytes in upper-case hexadecimal digits, no more than a picture may
/// have: wx's reader asserts on any other character, lower-case digits
/// included, and reads past an odd end.
bool IsPictureHex(const wxString& hex) {
    if (hex.empty() || hex.length() % 2 != 0 || hex.length() / 2 > kMaxPictureBytes) return false;
    for (wxUniChar c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    return true;
}

/// An image: its picture type and its data, nothing that sizes or places it.
std::unique_ptr<wxXmlNode> Image(const wxXmlNode& from) {
    long type = 0;
    const wxString typeText = from.GetAttribute("imagetype", wxString());
    if (!typeText.ToLong(&type, 10) || !IsKnownPictureType(type)) return nullptr;
    for (const wxXmlNode* c = from.GetChildren(); c; c = c->GetNext()) {
        if (!IsElement(*c) || c->GetName() != "data") continue;
        // Our writer uses upper-case digits; a peer's lower-case ones mean the same bytes.
        const wxString hex = Content(*c).Strip(wxString::both).Upper();
        if (!IsPictureHex(hex)) return nullptr;
        auto image = Element("image");
        image->AddAttribute("imagetype", wxString::Format("%ld", type));
        image->AddChild(TextElement("data", hex).release());
        return image;
    }
    return nullptr;
}

/// An animation's own children; the reader compares the first four without
/// case and those of "animationface" with case.
std::unique_ptr<wxXmlNode> Animation(const wxXmlNode& from) {
    auto animation = Element("animation");
    Children children(*animation);
    for (const wxXmlNode* c = from.GetChildren(); c; c = c->GetNext()) {
        if (!IsElement(*c)) continue;
        const wxString name = c->GetName();
        if (name.IsSameAs("data", false) || name.IsSameAs("animationKey", false) ||
            name.IsSameAs("animationType", false)) {
            children.Add(TextElement(name, Content(*c)));
        } else if (name.IsSameAs("animationface", false)) {
            auto face = Element(name);
            Children faceChildren(*face);
            for (const wxXmlNode* f = c->GetChildren(); f; f = f->GetNext())
                if (IsElement(*f) && (f->GetName() == "facekey" || f->GetName() == "facemd5"))
                    faceChildren.Add(TextElement(f->GetName(), Content(*f)));
            children.Add(std::move(face));
        }
    }
    return animation;
}

/// Pictures (images and animations) kept so far; past the most a message
/// may carry, one line says so and the rest are left out.
struct PictureCount {
    size_t kept = 0;
    bool noted = false;
};

std::unique_ptr<wxXmlNode> Paragraph(const wxXmlNode& from, PictureCount& pictures) {
    auto paragraph = Element("paragraph");
    CopyStyle(from, *paragraph, StyleScope::Paragraph);
    Children children(*paragraph);
    for (const wxXmlNode* c = from.GetChildren(); c; c = c->GetNext()) {
        if (!IsElement(*c)) continue;
        std::unique_ptr<wxXmlNode> kept;
        if (c->GetName() == "text") kept = Text(*c);
        else if (c->GetName() == "symbol") kept = Symbol(*c);
        else if (c->GetName() == "image") kept = Image(*c);
        else if (c->GetName() == "animation") kept = Animation(*c);
        const bool picture = kept && (kept->GetName() == "image" || kept->GetName() == "animation");
        if (picture && ++pictures.kept > kMaxMessagePictures) {
            kept.reset();
            if (!pictures.noted) kept = TextElement("text", OverBudgetPlaceholder());
            pictures.noted = true;
        }
        if (kept) children.Add(std::move(kept));
    }
    return paragraph;
}

std::unique_ptr<wxXmlNode> ParagraphLayout(const wxXmlNode& from, PictureCount& pictures) {
    auto layout = Element("paragraphlayout");
    CopyStyle(from, *layout, StyleScope::Paragraph);
    Children children(*layout);
    for (const wxXmlNode* c = from.GetChildren(); c; c = c->GetNext())
        if (IsElement(*c) && c->GetName() == "paragraph") children.Add(Paragraph(*c, pictures));
    return layout;
}

}  // namespace

std::unique_ptr<wxXmlNode> WhitelistedRichText(const wxXmlNode& root) {
    if (!IsElement(root) || root.GetName() != "richtext") return nullptr;
    auto richtext = Element("richtext");
    Children children(*richtext);
    PictureCount pictures;
    for (const wxXmlNode* c = root.GetChildren(); c; c = c->GetNext())
        if (IsElement(*c) && c->GetName() == "paragraphlayout") children.Add(ParagraphLayout(*c, pictures));
    return richtext;
}

}  // namespace glyphpad

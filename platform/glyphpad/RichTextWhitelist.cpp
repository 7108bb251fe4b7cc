#include "RichTextWhitelist.h"

#include <algorithm>
#include <set>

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

/// How the texts of a copy are given: made shapeable for a layout that
/// takes them whole, or as they are for the records, whose surfaces cut
/// what they show first and shape only that.
enum class Texts { Shapeable, AsTheyAre };

/// The text and CDATA pieces of `from`, each as it is (the reader strips
/// quotes piece by piece), made shapeable when `texts` says so; elements and
/// comments inside are left out.
void CopyText(const wxXmlNode& from, wxXmlNode& to, Texts texts) {
    Children children(to);
    for (const wxXmlNode* c = from.GetChildren(); c; c = c->GetNext()) {
        if (!IsText(*c)) continue;
        const wxString& content = c->GetContent();
        children.Add(std::make_unique<wxXmlNode>(c->GetType(), wxString(),
                                                 texts == Texts::Shapeable ? ShapeableText(content) : content));
    }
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

/// The character a "symbol" element stands for, 0 when it is none our
/// writer puts there.
long SymbolCharacter(const wxXmlNode& from) {
    long c = 0;
    if (!Content(from).Strip(wxString::both).ToLong(&c, 10) || !IsSymbolCharacter(c)) return 0;
    return c;
}

/// Whether a symbol ends a line for the layout: wx's own line break (29), and
/// every other control character but the tab, which a layout may take as one.
bool IsLineEndSymbol(long c) {
    return c < 0x20 && c != '\t';
}

std::unique_ptr<wxXmlNode> Symbol(const wxXmlNode& from) {
    const long c = SymbolCharacter(from);
    if (c == 0) return nullptr;
    auto symbol = TextElement("symbol", wxString::Format("%ld", c));
    CopyStyle(from, *symbol, StyleScope::Character);
    return symbol;
}

size_t LineEndsIn(const wxString& text) {
    size_t ends = 0;
    for (wxString::const_iterator c = text.begin(); c != text.end(); ++c)
        if (IsLineEnd(*c) && !(*c == '\r' && c + 1 != text.end() && *(c + 1) == '\n')) ++ends;
    return ends;
}

/// The text of a "text" element whole, each piece without the quotes our
/// writer puts around text with outer blanks.
wxString UnquotedText(const wxXmlNode& from) {
    wxString text;
    for (const wxXmlNode* c = from.GetChildren(); c; c = c->GetNext()) {
        if (!IsText(*c)) continue;
        const wxString& piece = c->GetContent();
        if (piece.length() >= 2 && piece[0] == '"' && piece.Last() == '"') text.append(piece, 1, piece.length() - 2);
        else text += piece;
    }
    return text;
}

/// What of `whole` the budget lets a layout take, put in `text` quoted as
/// our writer quotes (the reader takes the quotes off whole texts); null
/// when nothing of it is shown.
std::unique_ptr<wxXmlNode> BudgetedText(std::unique_ptr<wxXmlNode> text, const wxString& whole, TextBudget& budget) {
    const ShownTextLimits& limits = budget.limits;
    if (budget.IsCut() || budget.lines > limits.lines || budget.chars >= limits.chars) {
        budget.hiddenLines += LineEndsIn(whole);
        budget.hiddenChars += whole.length();
        return nullptr;
    }
    const ShownText shown =
        BoundShownText(whole, ShownTextLimits{limits.lines - budget.lines, limits.chars - budget.chars, limits.marks});
    budget.lines += LineEndsIn(shown.text);
    budget.chars += whole.length() - shown.hiddenChars;
    budget.hiddenLines += shown.hiddenLines;
    budget.hiddenChars += shown.hiddenChars;
    if (shown.text.empty()) return nullptr;
    text->AddChild(new wxXmlNode(wxXML_TEXT_NODE, wxString(), "\"" + shown.text + "\""));
    return text;
}

std::unique_ptr<wxXmlNode> Text(const wxXmlNode& from, TextBudget* budget, Texts texts) {
    auto text = Element("text");
    CopyStyle(from, *text, StyleScope::Character);
    if (!budget) {
        CopyText(from, *text, texts);
        return text;
    }
    return BudgetedText(std::move(text), UnquotedText(from), *budget);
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

/// What one message has kept so far of what wx pays for by the piece: its
/// pictures (past the most one may carry, one line says so and the rest are
/// left out), its runs and its distinct styles.
struct MessageShape {
    size_t pictures = 0;
    bool picturesNoted = false;
    size_t runs = 0;
    std::set<wxString> styles;
};

/// An element's attributes as one key, in order.
wxString StyleKey(const wxXmlNode& element) {
    wxString key;
    for (const wxXmlAttribute* a = element.GetAttributes(); a; a = a->GetNext())
        key << a->GetName() << '=' << a->GetValue() << '\n';
    return key;
}

/// Leaves `element` without a style of its own once the message has used
/// all the distinct styles it may.
void BoundStyles(wxXmlNode& element, MessageShape& shape) {
    const wxString key = StyleKey(element);
    if (key.empty() || shape.styles.count(key) > 0) return;
    if (shape.styles.size() < kMaxMessageStyles) {
        shape.styles.insert(key);
        return;
    }
    while (const wxXmlAttribute* a = element.GetAttributes()) element.DeleteAttribute(a->GetName());
}

/// Counts one symbol against the budget; false when the budget leaves it out.
bool SymbolFits(long c, TextBudget& budget) {
    const bool lineEnd = IsLineEndSymbol(c);
    if (budget.IsCut() || budget.chars >= budget.limits.chars || (lineEnd && budget.lines >= budget.limits.lines)) {
        ++budget.hiddenChars;
        if (lineEnd) ++budget.hiddenLines;
        return false;
    }
    ++budget.chars;
    if (lineEnd) ++budget.lines;
    return true;
}

/// Whether a paragraph past the budget's lines is left out, counted.
bool ParagraphLeftOut(const wxXmlNode& from, TextBudget* budget, bool first) {
    if (!budget) return false;
    if (!first) ++budget->lines;
    if (!budget->IsCut() && budget->lines <= budget->limits.lines) return false;
    ++budget->hiddenLines;
    for (const wxXmlNode* c = from.GetChildren(); c; c = c->GetNext()) {
        if (!IsElement(*c)) continue;
        if (c->GetName() == "text") {
            const wxString text = UnquotedText(*c);
            budget->hiddenLines += LineEndsIn(text);
            budget->hiddenChars += text.length();
        } else {
            if (c->GetName() == "symbol" && IsLineEndSymbol(SymbolCharacter(*c))) ++budget->hiddenLines;
            ++budget->hiddenChars;
        }
    }
    return true;
}

/// What a text or symbol past the message's runs adds to the plain text
/// that joins the paragraph's last run; false for a picture, which is left out.
bool JoinPastRuns(const wxXmlNode& from, wxString& joined) {
    if (from.GetName() == "text") {
        joined += UnquotedText(from);
    } else if (from.GetName() == "symbol") {
        if (const long c = SymbolCharacter(from)) joined += wxUniChar(static_cast<wxUint32>(IsLineEndSymbol(c) ? 0x1D : c));
    } else {
        return false;
    }
    return true;
}

std::unique_ptr<wxXmlNode> Paragraph(const wxXmlNode& from, MessageShape& shape, TextBudget* budget, Texts texts) {
    auto paragraph = Element("paragraph");
    CopyStyle(from, *paragraph, StyleScope::Paragraph);
    if (budget) BoundStyles(*paragraph, shape);
    Children children(*paragraph);
    const wxXmlNode* lastText = nullptr;  // the last text kept, whose style a joined rest takes
    wxString pastRuns;
    size_t picturesPastRuns = 0;
    for (const wxXmlNode* c = from.GetChildren(); c; c = c->GetNext()) {
        if (!IsElement(*c)) continue;
        const wxString name = c->GetName();
        if (name != "text" && name != "symbol" && name != "image" && name != "animation") continue;
        if (budget && shape.runs >= kMaxMessageRuns) {
            if (!JoinPastRuns(*c, pastRuns)) ++picturesPastRuns;
            continue;
        }
        std::unique_ptr<wxXmlNode> kept;
        if (name == "text") {
            kept = Text(*c, budget, texts);
        } else if (budget && budget->IsCut()) {
            ++budget->hiddenChars;  // a symbol or picture after the cut
            if (name == "symbol" && IsLineEndSymbol(SymbolCharacter(*c))) ++budget->hiddenLines;
            continue;
        } else if (name == "symbol") {
            kept = Symbol(*c);
            if (kept && budget && !SymbolFits(SymbolCharacter(*c), *budget)) kept.reset();
        } else if (name == "image") {
            kept = Image(*c);
        } else {
            kept = Animation(*c);
        }
        const bool picture = kept && (kept->GetName() == "image" || kept->GetName() == "animation");
        if (budget && picture) ++budget->chars;
        if (picture && ++shape.pictures > kMaxMessagePictures) {
            kept.reset();
            if (!shape.picturesNoted) kept = TextElement("text", OverBudgetPlaceholder());
            shape.picturesNoted = true;
        }
        if (!kept) continue;
        if (budget) {
            ++shape.runs;
            if (!picture) BoundStyles(*kept, shape);
        }
        if (kept->GetName() == "text") lastText = kept.get();
        children.Add(std::move(kept));
    }
    if (budget && !pastRuns.empty()) {
        auto joined = Element("text");
        if (lastText)
            for (const wxXmlAttribute* a = lastText->GetAttributes(); a; a = a->GetNext())
                joined->AddAttribute(a->GetName(), a->GetValue());
        if (auto shown = BudgetedText(std::move(joined), pastRuns, *budget)) children.Add(std::move(shown));
    }
    // Counted after the joined text, which they would otherwise cut.
    if (budget) budget->hiddenChars += picturesPastRuns;
    return paragraph;
}

std::unique_ptr<wxXmlNode> ParagraphLayout(const wxXmlNode& from, MessageShape& shape, TextBudget* budget,
                                           Texts texts, bool& first) {
    auto layout = Element("paragraphlayout");
    CopyStyle(from, *layout, StyleScope::Paragraph);
    if (budget) BoundStyles(*layout, shape);
    Children children(*layout);
    for (const wxXmlNode* c = from.GetChildren(); c; c = c->GetNext()) {
        if (!IsElement(*c) || c->GetName() != "paragraph") continue;
        const bool leftOut = ParagraphLeftOut(*c, budget, first);
        first = false;
        if (!leftOut) children.Add(Paragraph(*c, shape, budget, texts));
    }
    return layout;
}

std::unique_ptr<wxXmlNode> Whitelisted(const wxXmlNode& root, TextBudget* budget, Texts texts) {
    if (!IsElement(root) || root.GetName() != "richtext") return nullptr;
    auto richtext = Element("richtext");
    Children children(*richtext);
    MessageShape shape;
    bool first = true;
    for (const wxXmlNode* c = root.GetChildren(); c; c = c->GetNext())
        if (IsElement(*c) && c->GetName() == "paragraphlayout")
            children.Add(ParagraphLayout(*c, shape, budget, texts, first));
    return richtext;
}

}  // namespace

wxString TextBudget::More() const {
    ShownText shown;
    shown.hiddenLines = hiddenLines;
    shown.hiddenChars = std::max<size_t>(hiddenChars, 1);
    return MoreLabel(shown);
}

std::unique_ptr<wxXmlNode> WhitelistedRichText(const wxXmlNode& root, TextBudget* budget) {
    return Whitelisted(root, budget, Texts::Shapeable);
}

std::unique_ptr<wxXmlNode> KeptRichText(const wxXmlNode& root) {
    return Whitelisted(root, nullptr, Texts::AsTheyAre);
}

}  // namespace glyphpad

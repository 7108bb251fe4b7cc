// Direction controls in a colleague's text reach the shaper balanced and
// shallow. Debian 12's fribidi crashes on random deep mixes of embeddings and
// isolates (one 190-character line was enough); this program lays such texts
// out with the release libraries after our admission step, so a crash inside
// them fails it, as it would kill the client.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <pango/pangocairo.h>
#include <wx/xml/xml.h>

#include "BidiControls.h"
#include "PeerTextBounds.h"
#include "RichTextWhitelist.h"
#include "ShownLine.h"
#include "bidi_text.h"

namespace {

wxString Char(wxUint32 code) {
    return wxString(wxUniChar(code));
}

const wxString LRE = Char(0x202A), RLE = Char(0x202B), PDF = Char(0x202C), RLO = Char(0x202E);
const wxString LRI = Char(0x2066), RLI = Char(0x2067), FSI = Char(0x2068), PDI = Char(0x2069);
const wxString kAlef = Char(0x05D0);

wxString Repeat(const wxString& piece, size_t times) {
    wxString out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

wxString Fixture(const char* name) {
    return wxString::FromUTF8(talvix::test::BidiFixture(TALVIX_BIDI_FIXTURES, name));
}

/// A random mix of what the crashing lines are made of: direction controls
/// of every kind, marks, right-to-left and left-to-right letters, digits,
/// blanks, joiners, emoji and line ends.
wxString RandomMix(std::mt19937& random, size_t length) {
    static const wxUint32 pool[] = {0x202A, 0x202B, 0x202C, 0x202D, 0x202E, 0x2066, 0x2067, 0x2068, 0x2069, 0x2066,
                                    0x2067, 0x2069, 0x200E, 0x200F, 0x061C, 0x05D0, 0x05D1, 0x0627, 0x0644, 0x0660,
                                    ' ',    ' ',    'a',    'b',    '1',    '(',    0x200D, 0x1F600, 0x0301, '\n'};
    std::uniform_int_distribution<size_t> pick(0, sizeof(pool) / sizeof(pool[0]) - 1);
    wxString text;
    for (size_t i = 0; i < length; ++i) text += wxUniChar(pool[pick(random)]);
    return text;
}

/// Lays `text` out as a label and a wrapped paragraph would be.
class Shaper {
public:
    Shaper()
        : m_map(pango_cairo_font_map_new()),
          m_context(pango_font_map_create_context(m_map.get())),
          m_layout(pango_layout_new(m_context.get())) {}

    void LayOut(const wxString& text) {
        const wxScopedCharBuffer utf8 = text.utf8_str();
        for (int width : {-1, 60}) {
            pango_layout_set_width(m_layout.get(), width < 0 ? -1 : width * PANGO_SCALE);
            pango_layout_set_text(m_layout.get(), utf8.data(), static_cast<int>(utf8.length()));
            int w = 0, h = 0;
            pango_layout_get_pixel_size(m_layout.get(), &w, &h);
        }
    }

private:
    struct Unref {
        void operator()(gpointer object) const { g_object_unref(object); }
    };
    std::unique_ptr<PangoFontMap, Unref> m_map;
    std::unique_ptr<PangoContext, Unref> m_context;
    std::unique_ptr<PangoLayout, Unref> m_layout;
};

}  // namespace

TEST(BidiControls, AreKeptBalancedAndShallowAndTheRestShownAsCodes) {
    const struct {
        const char* what;
        wxString text;
        wxString kept;
    } cases[] = {
        {"no controls", "plain " + kAlef, "plain " + kAlef},
        {"a balanced isolate", "a" + RLI + kAlef + PDI + "b", "a" + RLI + kAlef + PDI + "b"},
        {"an embedding left open is closed at the end", RLE + kAlef, RLE + kAlef + PDF},
        {"and at each line end", RLI + "a\nb" + LRE + "c", RLI + "a" + PDI + "\nb" + LRE + "c" + PDF},
        // Each code in an isolate of its own: it reads as written whatever surrounds it.
        {"a pop with nothing to close", "a" + PDI + "b" + PDF, "a" + LRI + "<U+2069>" + PDI + "b" + LRI + "<U+202C>" + PDI},
        {"a pop of an embedding never closes an isolate", RLI + "a" + PDF + PDI,
         RLI + "a" + LRI + "<U+202C>" + PDI + PDI},
        {"a pop of an isolate closes the embeddings inside it", FSI + RLO + "a" + LRE + "b" + PDI + "c",
         FSI + RLO + "a" + LRE + "b" + PDF + PDF + PDI + "c"},
        {"sixteen deep is kept", Repeat(LRI, 16) + "x" + Repeat(PDI, 16), Repeat(LRI, 16) + "x" + Repeat(PDI, 16)},
        {"the seventeenth opener is a code and its pop too", Repeat(LRI, 17) + "x" + Repeat(PDI, 17),
         Repeat(LRI, 16) + "<U+2066>x" + Repeat(PDI, 16) + LRI + "<U+2069>" + PDI},
        // An override keeps the last level for the isolate of a code inside it:
        // "<U+202E>" inside right-to-left overrides read "<U> 202E>" and worse.
        {"overrides leave the last level to codes", Repeat(RLO, 17) + "a",
         Repeat(RLO, 15) + LRI + "<U+202E>" + PDI + LRI + "<U+202E>" + PDI + "a" + Repeat(PDF, 15)},
        {"an embedding too", Repeat(RLE, 16) + kAlef, Repeat(RLE, 15) + LRI + "<U+202B>" + PDI + kAlef + Repeat(PDF, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(glyphpad::BalancedBidiControls(c.text), c.kept);
        // What the admission keeps it keeps as it is: a field admits its text at every change.
        EXPECT_EQ(glyphpad::BalancedBidiControls(c.kept), c.kept);
    }
}

// A field takes what the user puts in as it is while the algorithm meets it
// within the bound: a control left open, a pop with nothing to close (a long
// run broken into lines leaves those) and what the admission kept.
TEST(BidiControls, AFieldTakesTextWithinTheBoundAsItIs) {
    const wxString fixture = Fixture("bidi-isolates-190.txt");
    const struct {
        const char* what;
        wxString text;
        bool taken;
    } cases[] = {
        {"plain", "plain " + kAlef, true},
        {"an isolate being written", "a" + RLI + kAlef, true},
        {"a pop with nothing to close", "a" + PDI + PDF, true},
        {"sixteen isolates open", Repeat(LRI, 16) + "x", true},
        {"seventeen", Repeat(LRI, 17) + "x", false},
        {"sixteen overrides: the last level is the codes'", Repeat(RLO, 16) + "x", false},
        {"the 190 fixture", fixture, false},
        {"the 190 fixture admitted", glyphpad::ShapeableText(fixture), true},
        {"a cluster past the bound", "a" + Repeat(Char(0x0301), 40), false},
        {"marks parted by word joiners", "a" + Repeat(Char(0x0301) + Char(0x2060), 40), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(glyphpad::IsShapeableWhileWritten(c.text), c.taken);
    }
}

// A code stands for a control in what a surface lays out: the bound counts it
// as the characters it shows.
TEST(BidiControls, CodesCountAgainstTheCharactersLaidOut) {
    const glyphpad::ShownText shown = glyphpad::BoundShownText(Repeat(LRI, 80000));
    EXPECT_LE(shown.text.length(), glyphpad::ShownTextLimits{}.chars + glyphpad::kMaxBidiDepth);
    EXPECT_TRUE(shown.text.StartsWith(Repeat(LRI, 16) + "<U+2066>"));
    EXPECT_TRUE(shown.text.EndsWith("<U+2066>" + Repeat(PDI, 16)));
    EXPECT_EQ(shown.hiddenChars, 80000u - 16u - (8192u - 16u) / 8u);
    // 30 codes, each in its isolate, and the ellipsis.
    EXPECT_EQ(glyphpad::ShortText(Repeat(PDI, 1000), 6, 300), Repeat(LRI + "<U+2069>" + PDI, 30) + Char(0x2026));
}

// The fixtures that crashed the toaster and the chat window, and thousands of
// random members of their class, through every shape of the admission step
// and then through Pango and fribidi as installed: none crashes, and what the
// shaper gets is balanced and at most 16 deep.
TEST(BidiControls, RandomMixesReachTheShaperInAShapeItTakes) {
    Shaper shaper;
    std::vector<wxString> texts = {Fixture("bidi-isolates-190.txt"), Fixture("bidi-isolates-929.txt")};
    ASSERT_EQ(texts[0].length(), 190u);
    ASSERT_EQ(texts[1].length(), 929u);
    std::mt19937 random(20261218);
    for (const auto& [length, count] : {std::pair<size_t, int>{40, 400}, {190, 400}, {929, 200}, {3000, 60}})
        for (int i = 0; i < count; ++i) texts.push_back(RandomMix(random, length));
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE("text " + std::to_string(i));
        const wxString& text = texts[i];
        const wxString shown[] = {glyphpad::ShapeableText(text), glyphpad::BoundShownText(text).text,
                                  glyphpad::OneLineText(text, 200), glyphpad::ShortText(text, 6, 300),
                                  glyphpad::BreakLongRuns(glyphpad::BoundShownText(text).text, 7)};
        for (const wxString& s : shown) {
            const talvix::test::BidiNesting nesting = talvix::test::BidiNestingOf(s);
            EXPECT_LE(nesting.deepest, glyphpad::kMaxBidiDepth);
            shaper.LayOut(s);
        }
        EXPECT_TRUE(talvix::test::BidiNestingOf(shown[0]).balanced);
        // Admitted once is admitted: a field takes its text through the admission at every change.
        EXPECT_TRUE(glyphpad::IsShapeable(shown[0]));
        EXPECT_EQ(glyphpad::ShapeableText(shown[0]), shown[0]);
        // A wrapped line lays out a piece of a paragraph: pieces are safe too.
        const wxString& whole = shown[0];
        for (size_t at = 0; at + 1 < whole.length(); at += 1 + whole.length() / 7)
            shaper.LayOut(whole.Mid(at, 1 + (at * 31) % 97));
    }
}

// A rich line's texts are admitted one run at a time, as wx lays them out.
TEST(BidiControls, EachRunOfARichLineIsAdmittedOnItsOwn) {
    Shaper shaper;
    const wxString fixture = Fixture("bidi-isolates-929.txt");
    auto root = std::make_unique<wxXmlNode>(wxXML_ELEMENT_NODE, "richtext");
    auto* layout = new wxXmlNode(root.get(), wxXML_ELEMENT_NODE, "paragraphlayout");
    auto* paragraph = new wxXmlNode(layout, wxXML_ELEMENT_NODE, "paragraph");
    for (size_t at = 0; at < fixture.length(); at += 100) {
        auto* text = new wxXmlNode(paragraph, wxXML_ELEMENT_NODE, "text");
        new wxXmlNode(text, wxXML_TEXT_NODE, wxString(), fixture.Mid(at, 100));
    }
    for (bool budgeted : {true, false}) {
        SCOPED_TRACE(budgeted ? "a received line" : "pasted rich text");
        glyphpad::TextBudget budget;
        const auto kept = glyphpad::WhitelistedRichText(*root, budgeted ? &budget : nullptr);
        ASSERT_TRUE(kept);
        size_t runs = 0;
        for (wxXmlNode* p = kept->GetChildren()->GetChildren(); p; p = p->GetNext())
            for (wxXmlNode* run = p->GetChildren(); run; run = run->GetNext()) {
                const wxString text = run->GetNodeContent();
                EXPECT_TRUE(talvix::test::BidiNestingOf(text).balanced) << text;
                EXPECT_LE(talvix::test::BidiNestingOf(text).deepest, glyphpad::kMaxBidiDepth);
                shaper.LayOut(text);
                ++runs;
            }
        EXPECT_EQ(runs, 10u);
    }
}

// What of a peer's text a surface lays out: the first line ends and
// characters, and every grapheme cluster longer than the stream-safe 30
// marks folded into a visible count, whatever line ends and clusters the
// text is made of.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include <wx/sstream.h>
#include <wx/xml/xml.h>

#include "MessageXmlReader.h"
#include "MessageXmlWriter.h"
#include "PeerTextBounds.h"
#include "RichTextWhitelist.h"
#include "ShownLine.h"
#include "wxXml2.h"

namespace {

// Reserves the whole length first, as some cases repeat a piece 120,000 times.
wxString Repeat(const wxString& piece, size_t times) {
    wxString out;
    out.reserve(piece.length() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

wxString Char(wxUint32 code) {
    return wxString(wxUniChar(code));
}

const wxString kAcute = Char(0x0301);

}  // namespace

TEST(PeerTextBounds, TheFirstLineEndsAndCharactersAreShownAndTheRestCounted) {
    const wxString ls = Char(0x2028);
    const wxString ps = Char(0x2029);
    // `lines` bounds the line ends shown, not the lines: 2 lets three lines through. The line end
    // at the cut is hidden with what follows it, so "a\nb\nc\nd" hides "\nd", one line and two
    // characters. CR LF is one line end but two characters: "\r\nd\r\ne" is two lines and six
    // characters. In the last row 50 pairs and one letter are shown, 101 of 240,000 characters,
    // which leaves 239,899. The label speaks of lines when a line end is hidden, and of characters
    // otherwise.
    const struct {
        const char* what;
        wxString text;
        size_t lines;
        size_t chars;
        wxString shown;
        size_t hiddenLines;
        size_t hiddenChars;
        const char* more;
    } cases[] = {
        {"line feeds at the bound", "a\nb\nc", 2, 100, "a\nb\nc", 0, 0, ""},
        {"line feeds past it", "a\nb\nc\nd", 2, 100, "a\nb\nc", 1, 2, "1 more line"},
        {"CR LF ends one line", "a\r\nb\r\nc", 2, 100, "a\r\nb\r\nc", 0, 0, ""},
        {"CR LF past the bound", "a\r\nb\r\nc\r\nd\r\ne", 2, 100, "a\r\nb\r\nc", 2, 6, "2 more lines"},
        {"lone CRs", "a\rb\rc\rd", 1, 100, "a\rb", 2, 4, "2 more lines"},
        {"line and paragraph separators", "a" + ls + "b" + ps + "c" + ls + "d", 2, 100, "a" + ls + "b" + ps + "c", 1, 2,
         "1 more line"},
        {"no line end laid out", "a\nb", 0, 100, "a", 1, 2, "1 more line"},
        {"characters at the bound", "abcd", 50, 4, "abcd", 0, 0, ""},
        {"characters past it, on the last line", "abcde", 50, 4, "abcd", 0, 1, "1 more character"},
        {"characters past it, lines after", "ab\ncd\ne", 50, 4, "ab\nc", 1, 3, "1 more line"},
        {"120,000 line ends", Repeat("a\n", 120000), 50, 8192, Repeat("a\n", 50) + "a", 119950, 239899,
         "119950 more lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        glyphpad::ShownTextLimits limits;
        limits.lines = c.lines;
        limits.chars = c.chars;
        const glyphpad::ShownText shown = glyphpad::BoundShownText(c.text, limits);
        EXPECT_EQ(shown.text, c.shown);
        EXPECT_EQ(shown.hiddenLines, c.hiddenLines);
        EXPECT_EQ(shown.hiddenChars, c.hiddenChars);
        // Hidden characters alone decide this, since a hidden line end is a hidden character too.
        EXPECT_EQ(shown.IsCut(), c.hiddenChars > 0);
        // Nothing is lost: what is shown and what is counted make the whole.
        EXPECT_EQ(shown.text.length() + shown.hiddenChars, c.text.length());
        // Rows that fit leave `more` empty, and it is not compared for them.
        if (shown.IsCut()) EXPECT_EQ(glyphpad::MoreLabel(shown), c.more);
    }
}

// A cluster keeps its first character and the 30 after it; the rest becomes a count in the text.
// The count is of characters dropped, whatever their kind, although the label says marks.
TEST(PeerTextBounds, LongClustersAreFoldedIntoACountAndShortOnesKept) {
    const wxString zwj = Char(0x200D);
    const wxString vs16 = Char(0xFE0F);
    const wxString man = Char(0x1F468), woman = Char(0x1F469), girl = Char(0x1F467);
    const wxString family = man + zwj + woman + zwj + girl;
    // 20 people joined: one cluster of 39 characters.
    const wxString crowd = Repeat(man + zwj, 19) + man;
    const wxString choseong = Char(0x1100), jungseong = Char(0x1161), jongseong = Char(0x11A8);
    const wxString alef = Char(0x05D0), qamats = Char(0x05B8), zwsp = Char(0x200B);
    const wxString beh = Char(0x0628), fatha = Char(0x064E);
    // Worked counts: 40 leading jamo and a vowel are 41 characters, so 31 stay and 10 are folded.
    // The crowd has 39, which leaves 8. Forty pairs of a mark and an invisible character are 80
    // after the base: 15 pairs fill the 30, and 50 are folded. The row with direction marks and
    // tags has six characters a piece, so five of its ten pieces stay and 30 characters are
    // folded. Letters and direction controls start the count again, which is why the rows that
    // hold them throughout come back unchanged.
    const struct {
        const char* what;
        wxString text;
        wxString folded;
    } cases[] = {
        {"plain text", "plain text, nothing joined", "plain text, nothing joined"},
        {"30 marks: the bound", "a" + Repeat(kAcute, 30) + "b", "a" + Repeat(kAcute, 30) + "b"},
        {"31 marks", "a" + Repeat(kAcute, 31) + "b", "a" + Repeat(kAcute, 30) + "<+1 marks>b"},
        {"110,000 marks", "x a" + Repeat(kAcute, 110000) + " y", "x a" + Repeat(kAcute, 30) + "<+109970 marks> y"},
        {"two long clusters", "a" + Repeat(kAcute, 40) + "e" + Repeat(kAcute, 35),
         "a" + Repeat(kAcute, 30) + "<+10 marks>e" + Repeat(kAcute, 30) + "<+5 marks>"},
        {"a Hangul syllable of jamo", choseong + jungseong + jongseong, choseong + jungseong + jongseong},
        {"a run of 40 leading jamo", Repeat(choseong, 40) + jungseong,
         Repeat(choseong, 31) + "<+10 marks>"},
        {"an emoji family", family + " hi", family + " hi"},
        {"20 people joined", crowd + "!", crowd.Left(31) + "<+8 marks>!"},
        {"one variation selector", Char(0x263A) + vs16 + "ok", Char(0x263A) + vs16 + "ok"},
        {"40 variation selectors", Char(0x263A) + Repeat(vs16, 40) + "ok",
         Char(0x263A) + Repeat(vs16, 30) + "<+10 marks>ok"},
        // Pango parts marks at each invisible character between them; the
        // shaper looks back past the invisible ones for a base: one run.
        {"marks parted by zero width spaces", alef + Repeat(qamats + zwsp, 40) + " b",
         alef + Repeat(qamats + zwsp, 15) + "<+50 marks> b"},
        {"marks parted by word joiners", "a" + Repeat(kAcute + Char(0x2060), 40),
         "a" + Repeat(kAcute + Char(0x2060), 15) + "<+50 marks>"},
        {"marks parted by soft hyphens", beh + Repeat(fatha + Char(0x00AD), 40),
         beh + Repeat(fatha + Char(0x00AD), 15) + "<+50 marks>"},
        {"marks parted by marks of direction and tags",
         "a" + Repeat(kAcute + Char(0x200E) + kAcute + Char(0x061C) + kAcute + Char(0xE0001), 10),
         "a" + Repeat(kAcute + Char(0x200E) + kAcute + Char(0x061C) + kAcute + Char(0xE0001), 5) + "<+30 marks>"},
        {"invisible characters without marks are kept", Repeat(zwsp, 40) + "a", Repeat(zwsp, 40) + "a"},
        {"a letter ends the run", "a" + Repeat(kAcute + zwsp + "b", 20), "a" + Repeat(kAcute + zwsp + "b", 20)},
        // A direction control starts a run of its own, and folding never takes one away.
        {"direction controls part the run", "a" + Repeat(kAcute + Char(0x2066) + kAcute + Char(0x2069), 20),
         "a" + Repeat(kAcute + Char(0x2066) + kAcute + Char(0x2069), 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(glyphpad::FoldLongClusters(c.text), c.folded);
    }
    // The bound shows folded what it keeps.
    const glyphpad::ShownText shown = glyphpad::BoundShownText("a" + Repeat(kAcute, 110000));
    // The cut comes before the fold. The default bound of 8192 characters keeps the letter and
    // 8191 marks, of which 30 show and 8161 are folded.
    EXPECT_EQ(shown.text, "a" + Repeat(kAcute, 30) + "<+8161 marks>");
    // Folded marks are not counted as hidden: 30 shown, 8161 folded and 101,809 hidden add up to
    // the 110,000 marks.
    EXPECT_EQ(shown.hiddenChars, 110001u - 8192u);
    EXPECT_EQ(glyphpad::MoreLabel(shown), "101809 more characters");
}

TEST(PeerTextBounds, RowsAndLabelsShowOneShortPartWithItsCutMarked) {
    const wxString ellipsis = wxString::FromUTF8("\xE2\x80\xA6");
    // The ellipsis comes on top of the bound: a row cut at 5 shows five characters and then the
    // mark. Line ends in a row turn to blanks character by character, so CR LF leaves two. The row
    // with the long cluster is cut at 200 first, a letter and 199 marks, and folding then leaves
    // 30 marks and a count of 169. For a label the first number bounds line ends and the second
    // characters. BreakLongRuns puts in a line end after `3` characters without a blank or line
    // end, so "cdefg" becomes "cde" and "fg".
    const struct {
        const char* what;
        wxString shown;
        wxString expected;
    } cases[] = {
        {"a row: line ends as blanks", glyphpad::OneLineText("a\nb\r\nc" + Char(0x2028) + "d", 10), "a b  c d"},
        {"a row at the bound", glyphpad::OneLineText("abcd", 4), "abcd"},
        {"a row cut", glyphpad::OneLineText(Repeat("a\n", 120000), 5), "a a a" + ellipsis},
        {"a row's cluster", glyphpad::OneLineText("a" + Repeat(kAcute, 110000), 200),
         "a" + Repeat(kAcute, 30) + "<+169 marks>" + ellipsis},
        {"a label at the bound", glyphpad::ShortText("a\nb\nc", 2, 300), "a\nb\nc"},
        {"a label cut at its lines", glyphpad::ShortText("a\nb\nc\nd", 2, 300), "a\nb\nc" + ellipsis},
        {"a label cut at its characters", glyphpad::ShortText("abcdef", 6, 4), "abcd" + ellipsis},
        {"an unbroken run broken", glyphpad::BreakLongRuns("abcdefgh", 3), "abc\ndef\ngh"},
        {"a run at the bound", glyphpad::BreakLongRuns("abc def", 3), "abc def"},
        {"runs end at blanks and line ends", glyphpad::BreakLongRuns("ab cdefg\nhijk", 3), "ab cde\nfg\nhij\nk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.shown, c.expected);
    }
}

namespace {

/// The runs `xml` keeps in its paragraphs, read as wx's reader would get them.
struct KeptRuns {
    // Children of the paragraphs, symbols as well as texts.
    size_t runs = 0;
    size_t lineEnds = 0;  // line-break symbols and line ends in texts
    // A symbol counts as one, and a line end within a text counts here as well as in lineEnds.
    size_t chars = 0;
    // Attributes joined into one string; a run without attributes adds the empty string, which is
    // a style of its own in this set.
    std::set<wxString> styles;
    std::set<wxString> faces;
};

// Parses the paragraphs inside the two elements the whitelist expects around them, and measures
// what it keeps. The budget belongs to the caller, who reads from it afterwards what was left out.
KeptRuns Whitelisted(const wxString& paragraphs, glyphpad::TextBudget& budget) {
    wxXmlDocument doc;
    wxStringInputStream in("<richtext><paragraphlayout>" + paragraphs + "</paragraphlayout></richtext>");
    EXPECT_TRUE(doc.Load(in));
    const auto kept = glyphpad::WhitelistedRichText(*doc.GetRoot(), &budget);
    KeptRuns shape;
    // Nothing kept gives a shape of zeros, which the callers' comparisons then report.
    if (!kept) return shape;
    // The root's first child is the paragraph layout, and its children are the paragraphs.
    for (wxXmlNode* p = kept->GetChildren()->GetChildren(); p; p = p->GetNext()) {
        for (wxXmlNode* run = p->GetChildren(); run; run = run->GetNext()) {
            ++shape.runs;
            wxString style;
            // Name and value are joined in the order they stand, so two runs share a style only if
            // their attributes agree in order too.
            for (const wxXmlAttribute* a = run->GetAttributes(); a; a = a->GetNext()) {
                style << a->GetName() << "=" << a->GetValue() << ";";
                if (a->GetName() == "fontface") shape.faces.insert(a->GetValue());
            }
            shape.styles.insert(style);
            const wxString text = run->GetNodeContent();
            // A symbol's content is a character code in digits. It is counted as one character and
            // then skipped, or the digits of "29" would count as two letters of text.
            if (run->GetName() == "symbol") {
                ++shape.chars;
                if (text == "29") ++shape.lineEnds;
                continue;
            }
            for (wxUniChar c : text) {
                if (glyphpad::IsLineEnd(c)) ++shape.lineEnds;
                // Quotes are left out because wx's rich text format puts them around texts that
                // begin or end with a blank. The cases have no quotes in their texts, so none of
                // their own characters is missed.
                if (c != '"') ++shape.chars;
            }
        }
    }
    return shape;
}

// Puts all the runs in one paragraph, so the line ends counted come from the runs and not from
// paragraph bounds.
wxString Runs(size_t count, const std::function<wxString(size_t)>& run) {
    wxString xml = "<paragraph>";
    for (size_t i = 0; i < count; ++i) xml += run(i);
    return xml + "</paragraph>";
}

}  // namespace

// What wx and the font matcher pay for by the piece in one rich line: runs,
// distinct styles, font faces, and line breaks written as symbols. Past the
// bounds the text still shows (joined to the last run) up to the budget, and
// what is left out is counted for the link to the whole text.
TEST(RichTextBudget, RunsStylesFacesAndSymbolLineBreaksAreBounded) {
    // mostRuns is a ceiling, while shownChars and hiddenLines are exact. A lineEnds of 0 means it
    // is not compared. In the second case the colour comes from the index, so all 4,500 styles
    // differ, yet every letter is still shown. With 4,400 pairs of a letter and a break, the
    // default 50 line ends let 51 letters and 50 breaks through, 101 characters, and 4,350 breaks
    // are hidden. Symbol 11 uses up the same allowance, 50 of 200 shown, but Whitelisted counts
    // only 29 as a line end.
    const struct {
        const char* what;
        wxString xml;
        size_t mostRuns;
        size_t lineEnds;   // laid out
        size_t shownChars;
        size_t hiddenLines;
    } cases[] = {
        {"4,500 one-letter runs, each in a face of its own",
         Runs(4500, [](size_t i) { return wxString::Format("<text fontface=\"Face %zu\">x</text>", i); }),
         glyphpad::kMaxMessageRuns + 1, 0, 4500, 0},
        {"4,500 runs in an installed face, each in a size and colour of its own",
         Runs(4500,
              [](size_t i) {
                  // Sizes run from 6 to 65 and repeat; the colour is the index in six hex digits
                  // and does not.
                  return wxString::Format("<text fontface=\"DejaVu Sans\" fontpointsize=\"%zu\" "
                                          "textcolor=\"#%06zX\">x</text>",
                                          6 + i % 60, i);
              }),
         glyphpad::kMaxMessageRuns + 1, 0, 4500, 0},
        {"4,400 texts each followed by wx's line break",
         Runs(4400, [](size_t) { return wxString("<text>a</text><symbol>29</symbol>"); }), glyphpad::kMaxMessageRuns + 1,
         50, 101, 4350},
        {"8,000 line-break symbols", Runs(8000, [](size_t) { return wxString("<symbol>29</symbol>"); }), 51, 50, 50,
         7950},
        {"other control symbols end lines too", Runs(200, [](size_t) { return wxString("<symbol>11</symbol>"); }), 51,
         0, 50, 150},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new budget for each case, since it collects the counts of what was hidden.
        glyphpad::TextBudget budget;
        const KeptRuns kept = Whitelisted(c.xml, budget);
        EXPECT_LE(kept.runs, c.mostRuns);
        EXPECT_LE(kept.styles.size(), glyphpad::kMaxMessageStyles + 1);  // and the unstyled
        // Passes with no faces at all, which is what the first case should leave: its made-up
        // names are dropped and its letters stay.
        for (const wxString& face : kept.faces) EXPECT_EQ(face, "DejaVu Sans") << "a face this system lacks is dropped";
        if (c.lineEnds > 0) EXPECT_EQ(kept.lineEnds, c.lineEnds);
        EXPECT_EQ(kept.chars, c.shownChars);
        EXPECT_EQ(budget.hiddenLines, c.hiddenLines);
        if (c.hiddenLines > 0) EXPECT_EQ(budget.More(), wxString::Format("%zu more lines", c.hiddenLines));
    }
}

// Sans and Monospace are generic names that fontconfig resolves to a real font, so a plain search
// among installed families could miss them. The lower-case name has to be accepted and come back
// spelled as it was given.
TEST(RichTextBudget, OurOwnWritersFacesAreKept) {
    for (const wxString face : {"Sans", "DejaVu Sans", "dejavu sans mono", "Monospace"}) {
        glyphpad::TextBudget budget;
        const KeptRuns kept = Whitelisted("<paragraph><text fontface=\"" + face + "\">x</text></paragraph>", budget);
        EXPECT_EQ(kept.faces.count(face), 1u) << face;
    }
}

namespace {

/// The tree under `node` as one line per node, attributes in order.
wxString Outline(const wxXmlNode& node, int depth = 0) {
    // The node type is part of the line, so a text that comes back as a CDATA section makes a
    // difference, and the indent shows a node that moved to another depth.
    wxString out = wxString(' ', depth) + wxString::Format("%d:", node.GetType()) + node.GetName() + "[" +
                   node.GetContent() + "]";
    for (const wxXmlAttribute* a = node.GetAttributes(); a; a = a->GetNext())
        out += " " + a->GetName() + "=[" + a->GetValue() + "]";
    out += "\n";
    for (const wxXmlNode* c = node.GetChildren(); c; c = c->GetNext()) out += Outline(*c, depth + 1);
    return out;
}

/// The first "text" run of the first paragraph of `root`.
const wxXmlNode& FirstRun(const wxXmlNode& root) {
    // Goes from the root through the layout to the paragraph. The run is searched by name because
    // the paragraph also holds an "empty" element. The paragraph must have a "text" element, as
    // the search does not look for the end of the list.
    const wxXmlNode* run = root.GetChildren()->GetChildren()->GetChildren();
    while (run->GetName() != "text") run = run->GetNext();
    return *run;
}

/// The texts and CDATA sections under `node`, joined.
wxString TextOf(const wxXmlNode& node) {
    // Looks at direct children only. All of them are joined because wx's GetNodeContent returns
    // just the first text or section, which would lose the second half of a split CDATA section.
    wxString text;
    for (const wxXmlNode* c = node.GetChildren(); c; c = c->GetNext()) text += c->GetContent();
    return text;
}

}  // namespace

// What a line keeps is written out anew and read back as the same tree,
// whatever its texts and attribute values hold; its texts as they are
// (each surface shapes what it shows), where a layout's copy has them shapeable.
TEST(RichTextKept, WhatALineKeepsReadsBackAsWrittenItsTextsAsTheyAre) {
    const wxString lri = Char(0x2066);
    // The rows are what XML tends to change. Standard parsing turns a raw CR or CR LF in a text
    // into a line feed, and a raw tab or line end in an attribute into a blank, so these have to
    // be written in a form that survives reading. The 40 open isolates go past the 16 levels that
    // may be laid out, which shows whether a step reshapes the text.
    const struct {
        const char* what;
        wxString text;
        wxString value;  // of an attribute
        bool cdata;
    } rows[] = {
        {"markup characters", "a < b && c > d \"quoted\" 'single'", "plain", false},
        {"line ends, a carriage return among them", "one\r\ntwo\rthree\nfour", "plain", false},
        {"blanks in an attribute", "text", "tab\tline\nreturn\r", false},
        {"markup characters in an attribute", "text", "<Face & \"Co\" 'x'>", false},
        {"unbalanced isolates", Repeat(lri, 40) + "x", "plain", false},
        {"a CDATA section", "inside <cdata> & such", "plain", true},
        {"a CDATA section holding its own end", "before ]]> after", "plain", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // The root is on the stack and owns the nodes made with new below it: a wxXmlNode given a
        // parent joins its children and is deleted with it.
        wxXmlNode root(wxXML_ELEMENT_NODE, "richtext");
        auto* layout = new wxXmlNode(&root, wxXML_ELEMENT_NODE, "paragraphlayout");
        auto* paragraph = new wxXmlNode(layout, wxXML_ELEMENT_NODE, "paragraph");
        auto* text = new wxXmlNode(paragraph, wxXML_ELEMENT_NODE, "text");
        text->AddAttribute("note", row.value);
        new wxXmlNode(text, row.cdata ? wxXML_CDATA_SECTION_NODE : wxXML_TEXT_NODE, wxString(), row.text);
        // An element without children or attributes has to come back too.
        new wxXmlNode(paragraph, wxXML_ELEMENT_NODE, "empty");

        const wxString written = glyphpad::WriteMessageXml(root);
        // Written escaped once more for its element, in the same pass.
        wxString carried = "<";
        // The string already holds a "<", which must stay as it is: the function appends, and
        // escapes only what it adds itself. The result has to equal escaping the finished XML in a
        // second step.
        glyphpad::AppendMessageXml(carried, root, glyphpad::XmlTextForm::EscapedAgain);
        EXPECT_EQ(carried, "<" + wxXml2Escape(written));
        const std::unique_ptr<wxXmlNode> read = glyphpad::ReadMessageXml(written);
        ASSERT_TRUE(read) << written;
        // "]]>" would end a CDATA section early, so such a text takes two sections. The tree read
        // back then has one node more than the one written, and only the joined text can be
        // compared.
        if (row.text.Contains("]]>")) {
            // Split across two sections: the same characters.
            EXPECT_EQ(TextOf(FirstRun(*read)), row.text) << written;
        } else {
            EXPECT_EQ(Outline(*read), Outline(root)) << written;
        }
        // Kept whole; a layout's copy is made shapeable.
        const std::unique_ptr<wxXmlNode> kept = glyphpad::KeptRichText(root);
        // Stops the test here if nothing was kept, since the next line reads from the copy.
        ASSERT_TRUE(kept);
        EXPECT_EQ(TextOf(FirstRun(*kept)), row.text);
        // Without a budget, as for pasted rich text. On the row of open isolates this copy must
        // differ from the kept one above; the expected text comes from ShapeableText, the same
        // step that plain texts go through.
        const std::unique_ptr<wxXmlNode> laidOut = glyphpad::WhitelistedRichText(root);
        EXPECT_EQ(TextOf(FirstRun(*laidOut)), glyphpad::ShapeableText(row.text));
    }
}

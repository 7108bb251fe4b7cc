// What of a received message reaches wx's rich-text import and layout: the
// shapes our own writer makes, with sane style values, and nothing else.
// Every case is laid out and drawn under the display; a wx assertion fails
// the test, as it would stop the client's GUI behind a dialog.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/mstream.h>
#include <wx/richtext/richtextbuffer.h>

#include "DaxFaceLoader.h"
#include "DaxRichText.h"
#include "FaceSet.h"
#include "RichTextStyleValues.h"
#include "event_pump.h"
#include "picture_peer.h"
#include "wxKespRichTextAnimation.h"
#include "wx_guards.h"

using namespace talvix::test;

namespace {

// Feeds rich-text XML, sound and unsound, through a text control and checks what is left in its
// buffer. The fixture sets up a temporary cache folder, a loader whose sender delivers nothing,
// and a visible frame. Show() loads one message into a new control, paints it, then lays it out
// again on a bitmap, and the tests read objects, attributes and plain text back. One test takes
// the clipboard's path and ends at a bare buffer instead. Object pointers taken from a buffer die
// with its control, so everything is read before Destroy().
const wxString kRoot = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><richtext version=\"1.0.0.0\" "
                       "xmlns=\"http://www.wxwidgets.org\">";
// Leaves a paragraph open for a case's objects. Its start tag is already complete, so a case that
// needs content before the layout, or attributes on the paragraph, has to start from kRoot
// instead.
const wxString kHead = kRoot + "<paragraphlayout><paragraph>";
// Closes three levels: paragraph, layout and root. A case that ends in it must have closed its own
// elements first, or the XML is not well formed.
const wxString kTail = "</paragraph></paragraphlayout></richtext>";

/// The first paragraph's objects of `text`.
std::vector<wxRichTextObject*> FirstParagraphObjects(DaxRichText& text) {
    std::vector<wxRichTextObject*> objects;
    auto first = text.GetBuffer().GetChildren().GetFirst();
    // Both an empty buffer and a first child that is no paragraph give an empty vector, so callers
    // must check the size before they index.
    auto* paragraph = first ? dynamic_cast<wxRichTextParagraph*>(first->GetData()) : nullptr;
    if (!paragraph) return objects;
    // The pointers are borrowed: the buffer keeps ownership, and they dangle once it is cleared or
    // its control destroyed.
    for (auto o = paragraph->GetChildren().GetFirst(); o; o = o->GetNext()) objects.push_back(o->GetData());
    return objects;
}

/// Whether the buffer holds paragraphs of text, images and pictures only:
/// no box, table, field or layout inside a paragraph.
bool HasOnlyFlatParagraphs(wxRichTextBuffer& buffer, wxString* found) {
    for (auto p = buffer.GetChildren().GetFirst(); p; p = p->GetNext()) {
        // Layout boxes, tables and fields derive from other wx classes than the paragraph, so the
        // cast fails for them. A buffer without children passes, which is why callers also compare
        // the text.
        auto* paragraph = dynamic_cast<wxRichTextParagraph*>(p->GetData());
        if (!paragraph) {
            *found = p->GetData()->GetClassInfo()->GetClassName();
            return false;
        }
        for (auto o = paragraph->GetChildren().GetFirst(); o; o = o->GetNext()) {
            wxRichTextObject* object = o->GetData();
            // The casts accept derived classes too. Whatever fits none of the three is reported
            // through `found`, which is left untouched on success.
            if (!dynamic_cast<wxRichTextPlainText*>(object) && !dynamic_cast<wxRichTextImage*>(object) &&
                !dynamic_cast<wxKespRichTextAnimation*>(object)) {
                *found = object->GetClassInfo()->GetClassName();
                return false;
            }
        }
    }
    return true;
}

/// A small PNG as the hexadecimal text of an image's "data".
wxString PngHex() {
    // Saving needs wx's PNG handler, which SetUp() registers, so this may be called only from
    // inside a test of the fixture.
    wxImage image(4, 4);
    wxMemoryOutputStream out;
    image.SaveFile(out, wxBITMAP_TYPE_PNG);
    std::string bytes(out.GetSize(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    wxString hex;
    // The loop variable is unsigned so that a byte of 0x80 or more stays two digits; a negative
    // char would be widened and print as eight. The digits are upper case, and the lower-case test
    // relies on that.
    for (unsigned char b : bytes) hex << wxString::Format("%02X", b);
    return hex;
}

class RichTextImport : public ::testing::Test {
protected:
    void SetUp() override {
        wxInitAllImageHandlers();
        // mkdtemp() replaces the six X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/talvix-richimport-XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_root = folder;
        DaxFaceLoader* loader = DaxFaceLoader::GetInstance();
        loader->SetCacheFolder(m_root + "/ImageCache");
        // Reports success without sending, so a picture request made during a test goes nowhere
        // and gets no reply.
        loader->SetMessageSender([](const wxString&, const wxString&) { return true; });
        loader->SetOnlineProbe([] { return true; });
        m_frame = new wxFrame(nullptr, wxID_ANY, "rich text import", wxDefaultPosition, wxSize(400, 300));
        // The frame must be on screen, or the Update() in Show() would have nothing to paint.
        m_frame->Show();
    }
    void TearDown() override {
        m_frame->Destroy();
        // Destroy() on a frame only queues its deletion. Pumping the events lets the frame and its
        // child controls go while the loader and the cache folder still exist.
        PumpPending();
        DaxFaceLoader::Release();
        wxFileName::Rmdir(m_root, wxPATH_RMDIR_RECURSIVE);
    }
    DaxRichText* MakeText() {
        // The frame is the parent and deletes the control at the latest with itself, so a test
        // that stops at a failed ASSERT before its own Destroy() leaks nothing.
        auto* text = new DaxRichText(m_frame, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(380, 260));
        // The control is given the address of a fixture member, which outlives it: TearDown()
        // disposes of the frame before the fixture's members are destroyed.
        text->RegisteFaceInfoHandler(&m_faces);
        return text;
    }
    /// Loads `xml` as a received message, then lays it out and draws it in
    /// the window and on a memory DC at a narrow width.
    DaxRichText* Show(const wxString& xml, const char* what) {
        DaxRichText* text = MakeText();
        // EXPECT and not ASSERT, because an ASSERT returns without a value and this method must
        // return the control.
        EXPECT_TRUE(text->FromXML(xml, false)) << what;
        text->Refresh();
        // Refresh() only marks the window dirty; Update() paints it now, so an assertion raised
        // while painting falls within the current case.
        text->Update();
        wxBitmap bitmap(200, 200);
        wxMemoryDC dc(bitmap);
        wxRichTextDrawingContext context(&text->GetBuffer());
        // At 30 pixels wide even short words and small pictures are pressed for room, which takes
        // the layout through its wrapping paths.
        const wxRect narrow(0, 0, 30, 2000);
        // Without this the layout done for the window could be reused, and the narrow pass would
        // test little. Drawing comes last because it uses the positions that Layout() stores.
        text->GetBuffer().Invalidate(wxRICHTEXT_ALL);
        text->GetBuffer().Layout(dc, context, narrow, narrow, wxRICHTEXT_FIXED_WIDTH | wxRICHTEXT_VARIABLE_HEIGHT);
        text->GetBuffer().Draw(dc, context, text->GetBuffer().GetOwnRange(), wxRichTextSelection(), narrow, 0, 0);
        return text;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    AssertGuard m_asserts;
    wxString m_root;
    wxFrame* m_frame = nullptr;
    FaceSet m_faces;
};

}  // namespace

// Each case puts foreign markup beside ordinary content and expects only that content back. Of the
// seven symbols, for example, 29 and 128512 remain between "a" and "b", and the other five vanish
// without taking their neighbours along.
TEST_F(RichTextImport, OnlyTheShapesOurWriterMakesReachTheLayout) {
    const wxString png = PngHex();
    struct Case {
        const char* what;
        wxString xml;
        wxString shows;  // the first line of the plain rendering
        // Pictures expected to survive, not those in the XML: the case with one oversized image,
        // one of unknown type and one without data expects 1.
        int images;
    } cases[] = {
        {"layout boxes three deep inside paragraphs",
         kHead + "<text>kept</text><paragraphlayout><paragraph><paragraphlayout><paragraph><paragraphlayout><paragraph>"
                 "<text>deep</text></paragraph></paragraphlayout></paragraph></paragraphlayout></paragraph>"
                 "</paragraphlayout>" + kTail,
         "kept", 0},
        {"a paragraph straight under the root",
         kRoot + "<paragraph><text>stray</text></paragraph><paragraphlayout><paragraph><text>kept</text></paragraph>"
                 "</paragraphlayout></richtext>",
         "kept", 0},
        {"a table with a cell and a text box",
         kHead + "<text>kept</text><table rows=\"9\" cols=\"9\"><cell><paragraph><text>cell</text></paragraph></cell>"
                 "</table><textbox width=\"-5,2\"><paragraph><text>box</text></paragraph></textbox>" + kTail,
         "kept", 0},
        {"a field, properties and a style sheet",
         kRoot + "<stylesheet><characterstyle name=\"x\"><style fontpointsize=\"900000\"/></characterstyle>"
                 "</stylesheet><paragraphlayout><paragraph><properties><property name=\"a\" value=\"b\"/></properties>"
                 "<field fieldtype=\"x\"/><text>kept</text></paragraph></paragraphlayout></richtext>",
         "kept", 0},
        {"elements and comments inside text",
         kHead + "<text>one<paragraph><text>two</text></paragraph><!-- x --> three</text>" + kTail, "one three", 0},
        {"a picture's data element written as text, in a CDATA section and a comment",
         kHead + "<text><![CDATA[<data>ABCD</data>]]><!-- <data>EF01</data> --></text><image imagetype=\"15\"><data>" +
                 png + "</data></image>" + kTail,
         wxString("<data>ABCD</data>") + wxString::FromUTF8("[图片]"), 1},
        {"symbols our writer makes and ones it never does",
         kHead + "<text>a</text><symbol>29</symbol><symbol>128512</symbol><symbol>0</symbol><symbol>10</symbol>"
                 "<symbol>55296</symbol><symbol>1114112</symbol><symbol>x</symbol><text>b</text>" + kTail,
         wxString("a") + wxUniChar(29) + wxUniChar(128512) + "b", 0},
        {"an image sized by the sender, one of an unknown type, one without data",
         kHead + "<text>p</text><image imagetype=\"15\" width=\"99999\" height=\"-1\" minwidth=\"5\"><data>" + png +
                 "</data></image><image imagetype=\"999\"><data>" + png + "</data></image><image imagetype=\"15\"/>" +
                 kTail,
         wxString("p") + wxString::FromUTF8("[图片]"), 1},
        {"images whose data is no whole bytes in hexadecimal",
         kHead + "<text>p</text><image imagetype=\"15\"><data>" + png + "</data></image><image imagetype=\"15\"><data>" +
                 png + "zz</data></image><image imagetype=\"15\"><data>" + png + "0</data></image>" + kTail,
         wxString("p") + wxString::FromUTF8("[图片]"), 1},
        {"an image in lower-case hexadecimal, which wx's reader takes for no digits",
         kHead + "<text>p</text><image imagetype=\"15\"><data>" + png.Lower() + "</data></image>" + kTail,
         wxString("p") + wxString::FromUTF8("[图片]"), 1},
    };
    for (const Case& c : cases) {
        DaxRichText* text = Show(c.xml, c.what);
        wxString found;
        EXPECT_TRUE(HasOnlyFlatParagraphs(text->GetBuffer(), &found)) << c.what << ": " << found;
        // The text is cut at the first line end and trimmed on the right, so a trailing line end
        // does not matter. A foreign object's text on that first line would still show up here.
        EXPECT_EQ(text->GetObjectsValue().BeforeFirst('\n').Trim(), c.shows) << c.what;
        EXPECT_EQ(text->GetRichTextObjectNum("image"), c.images) << c.what;
        if (c.images) {
            // wx's image takes the message's picture path: our object, sized by us only.
            auto* image = dynamic_cast<wxKespRichTextAnimation*>(FirstParagraphObjects(*text)[1]);
            ASSERT_NE(image, nullptr) << c.what;
            EXPECT_TRUE(image->IsImage()) << c.what;
            // A sender's width of 99999 must not survive as an attribute of the object.
            EXPECT_FALSE(image->GetAttributes().GetTextBoxAttr().GetWidth().IsValid()) << c.what;
        }
        // A child window is deleted at once, so the controls do not pile up in the frame from case
        // to case.
        text->Destroy();
    }
}

// Values outside the range are pulled to its nearest end, while those that cannot be read or are
// unknown are dropped. So size -40 becomes kMinFontPoints, but "12px" leaves no size at all.
TEST_F(RichTextImport, StyleValuesAreBroughtIntoRangeWithoutAnAssertion) {
    using Get = std::function<long(const wxRichTextAttr&)>;
    // Has to equal the -1L in the getters below. They ask the Has...() flag first, because a plain
    // getter would return a default that looks like an imported value.
    const long notSet = -1;
    const Get size = [](const wxRichTextAttr& a) { return a.HasFontPointSize() ? long(a.GetFontSize()) : -1L; };
    const Get weight = [](const wxRichTextAttr& a) { return a.HasFontWeight() ? long(a.GetFontWeight()) : -1L; };
    const Get style = [](const wxRichTextAttr& a) { return a.HasFontItalic() ? long(a.GetFontStyle()) : -1L; };
    const Get family = [](const wxRichTextAttr& a) { return a.HasFontFamily() ? long(a.GetFontFamily()) : -1L; };
    // GetRGB() keeps red in the lowest byte, so "#123456" reads back as 0x563412.
    const Get colour = [](const wxRichTextAttr& a) { return a.HasTextColour() ? long(a.GetTextColour().GetRGB()) : -1L; };
    const Get back = [](const wxRichTextAttr& a) {
        return a.HasBackgroundColour() ? long(a.GetBackgroundColour().GetRGB()) : -1L;
    };
    const Get left = [](const wxRichTextAttr& a) { return a.HasLeftIndent() ? long(a.GetLeftIndent()) : -1L; };
    // wx has one flag for the left indent and sub-indent together, so HasLeftIndent() is the right
    // question here as well.
    const Get sub = [](const wxRichTextAttr& a) { return a.HasLeftIndent() ? long(a.GetLeftSubIndent()) : -1L; };
    const Get right = [](const wxRichTextAttr& a) { return a.HasRightIndent() ? long(a.GetRightIndent()) : -1L; };
    const Get before = [](const wxRichTextAttr& a) {
        return a.HasParagraphSpacingBefore() ? long(a.GetParagraphSpacingBefore()) : -1L;
    };
    const Get after = [](const wxRichTextAttr& a) {
        return a.HasParagraphSpacingAfter() ? long(a.GetParagraphSpacingAfter()) : -1L;
    };
    const Get lines = [](const wxRichTextAttr& a) { return a.HasLineSpacing() ? long(a.GetLineSpacing()) : -1L; };
    const Get align = [](const wxRichTextAttr& a) { return a.HasAlignment() ? long(a.GetAlignment()) : -1L; };
    // Only presence counts, since the one case expects the link to be gone.
    const Get url = [](const wxRichTextAttr& a) { return a.HasURL() ? 1L : -1L; };
    struct Case {
        const char* what;
        bool onParagraph;  // else on the text
        // Pasted as it stands into the element's start tag, so it must carry its own quotes.
        wxString attributes;
        Get get;
        long expected;
    } cases[] = {
        {"a huge point size", false, "fontpointsize=\"2147483647\"", size, glyphpad::kMaxFontPoints},
        {"a negative point size", false, "fontpointsize=\"-40\"", size, glyphpad::kMinFontPoints},
        {"a zero size by its old name", false, "fontsize=\"0\"", size, glyphpad::kMinFontPoints},
        {"a size past any number", false, "fontpointsize=\"99999999999999999999999\"", size, notSet},
        {"a size with words after it", false, "fontpointsize=\"12px\"", size, notSet},
        {"a size our writer writes", false, "fontpointsize=\"14\"", size, 14},
        {"a weight of 5", false, "fontweight=\"5\"", weight, wxFONTWEIGHT_THIN},
        {"a weight between hundreds", false, "fontweight=\"649\"", weight, wxFONTWEIGHT_SEMIBOLD},
        {"a weight past the heaviest", false, "fontweight=\"123456\"", weight, wxFONTWEIGHT_MAX},
        {"the old bold weight", false, "fontweight=\"92\"", weight, wxFONTWEIGHT_BOLD},
        {"an unknown font style", false, "fontstyle=\"7\"", style, notSet},
        {"italic", false, "fontstyle=\"93\"", style, wxFONTSTYLE_ITALIC},
        {"an unknown family", false, "fontfamily=\"1\"", family, notSet},
        {"a colour name", false, "textcolor=\"nonsense\"", colour, notSet},
        {"a short colour", false, "textcolor=\"#fff\"", colour, notSet},
        {"a colour our writer writes", false, "textcolor=\"#123456\"", colour, 0x563412},
        {"a background colour with a name", false, "bgcolor=\"rgb(999,1,1)\"", back, notSet},
        {"a link", false, "url=\"http://example.org/\"", url, notSet},
        {"a negative left indent", true, "leftindent=\"-99999\"", left, 0},
        {"a negative sub-indent", true, "leftsubindent=\"-3000\"", sub, 0},
        {"a huge right indent", true, "rightindent=\"99999999\"", right, glyphpad::kMaxIndent},
        {"negative spacing before", true, "parspacingbefore=\"-5\"", before, 0},
        {"huge spacing after", true, "parspacingafter=\"100000\"", after, glyphpad::kMaxParagraphSpacing},
        {"no line spacing", true, "linespacing=\"0\"", lines, glyphpad::kMinLineSpacing},
        {"an unknown alignment", true, "alignment=\"77\"", align, notSet},
        {"centred", true, "alignment=\"2\"", align, wxTEXT_ALIGNMENT_CENTRE},
        {"a huge size on the paragraph", true, "fontpointsize=\"100000\"", size, glyphpad::kMaxFontPoints},
    };
    for (const Case& c : cases) {
        // The paragraph variant spells out its start tag to get the attributes in. Both variants
        // end in kTail and hold the same single word.
        const wxString xml = c.onParagraph
                                 ? kRoot + "<paragraphlayout><paragraph " + c.attributes + "><text>words</text>" + kTail
                                 : kHead + "<text " + c.attributes + ">words</text>" + kTail;
        DaxRichText* text = Show(xml, c.what);
        auto first = text->GetBuffer().GetChildren().GetFirst();
        ASSERT_TRUE(first) << c.what;
        const std::vector<wxRichTextObject*> objects = FirstParagraphObjects(*text);
        ASSERT_FALSE(objects.empty()) << c.what;
        // These are the object's own attributes, not merged with those of the paragraph or
        // control, so an inherited value cannot hide a dropped one. The reference points into the
        // buffer and is invalid after Destroy().
        const wxRichTextAttr& attr = c.onParagraph ? first->GetData()->GetAttributes() : objects[0]->GetAttributes();
        EXPECT_EQ(c.get(attr), c.expected) << c.what;
        // Correcting or dropping a value must not cost the message its text.
        EXPECT_EQ(text->GetObjectsValue().BeforeFirst('\n').Trim(), "words") << c.what;
        text->Destroy();
    }
}

// The counterpart to the refusals above: a filter made too strict would fail here, because text,
// style, face and picture must all survive ToXML() and the import.
TEST_F(RichTextImport, WhatOurWriterWritesReadsBackWhole) {
    DaxRichText* writer = MakeText();
    wxRichTextAttr styled;
    styled.SetFontSize(14);
    styled.SetFontWeight(wxFONTWEIGHT_BOLD);
    styled.SetFontStyle(wxFONTSTYLE_ITALIC);
    styled.SetFontUnderlined(true);
    styled.SetFontFaceName("Sans");
    styled.SetTextColour(wxColour(0x12, 0x34, 0x56));
    styled.SetBackgroundColour(wxColour(0xfe, 0xdc, 0xba));
    writer->BeginStyle(styled);
    // The quotation marks check that the writer's escaping and the reader's unescaping match.
    writer->WriteText("styled \"words\"");
    // Ends the style so that the text after it forms a run of its own, apart from the one examined
    // below.
    writer->EndStyle();
    // A line break stays within the paragraph, where a new paragraph would put what follows out of
    // reach of FirstParagraphObjects().
    writer->LineBreak();
    writer->WriteText(wxString::FromUTF8("smile \xF0\x9F\x98\x80 "));
    ASSERT_TRUE(writer->InsertFace("smile.gif"));
    wxImage image(8, 8);
    writer->WriteImage(image);
    const wxString xml = writer->ToXML();

    DaxRichText* reader = Show(xml, "own message");
    const wxString written = writer->GetObjectsValue();
    // The writer's last character is left out of the comparison, and the reader's text may differ
    // or run on from there.
    EXPECT_EQ(reader->GetObjectsValue().Left(written.length() - 1), written.Left(written.length() - 1)) << xml;
    // The face and the picture are counted under separate names, so one that came back as the
    // other would fail both checks.
    EXPECT_EQ(reader->GetRichTextObjectNum("animation"), 1);
    EXPECT_EQ(reader->GetRichTextObjectNum("image"), 1);
    wxRichTextPlainText* words = nullptr;
    for (wxRichTextObject* object : FirstParagraphObjects(*reader)) {
        // The styled run is found by its content, as its position depends on how the import splits
        // the text.
        auto* plain = dynamic_cast<wxRichTextPlainText*>(object);
        if (plain && plain->GetText().Contains("styled")) words = plain;
    }
    ASSERT_NE(words, nullptr) << xml;
    const wxRichTextAttr& attr = words->GetAttributes();
    EXPECT_EQ(attr.GetFontSize(), 14) << xml;
    EXPECT_EQ(attr.GetFontWeight(), wxFONTWEIGHT_BOLD);
    EXPECT_EQ(attr.GetFontStyle(), wxFONTSTYLE_ITALIC);
    EXPECT_TRUE(attr.GetFontUnderlined());
    EXPECT_EQ(attr.GetFontFaceName(), "Sans");
    EXPECT_EQ(attr.GetTextColour(), wxColour(0x12, 0x34, 0x56));
    EXPECT_EQ(attr.GetBackgroundColour(), wxColour(0xfe, 0xdc, 0xba));
}

TEST_F(RichTextImport, PastedRichTextPassesTheSameWhitelist) {
    MakeText();  // registers the handler of copied and pasted rich text
    const wxString xml = kHead + "<text fontpointsize=\"-9\">pasted</text><table rows=\"9\" cols=\"9\"><cell><paragraph>"
                                 "<text>cell</text></paragraph></cell></table><paragraphlayout><paragraph><text>deep</text>"
                                 "</paragraph></paragraphlayout>" + kTail;
    // SetData() takes a length in bytes, which this buffer gives; the string's own length counts
    // characters.
    const wxScopedCharBuffer utf8 = xml.utf8_str();
    wxRichTextBufferDataObject pasted;
    ASSERT_TRUE(pasted.SetData(utf8.length(), utf8.data()));
    // GetRichTextBuffer() hands the buffer over to the caller, so it has to be deleted here.
    std::unique_ptr<wxRichTextBuffer> buffer(pasted.GetRichTextBuffer());
    ASSERT_TRUE(buffer);
    wxString found;
    EXPECT_TRUE(HasOnlyFlatParagraphs(*buffer, &found)) << found;
    // An exact match also proves that "cell" and "deep" went with their containers and were not
    // moved into the paragraph.
    EXPECT_EQ(buffer->GetText(), "pasted");
    auto* paragraph = dynamic_cast<wxRichTextParagraph*>(buffer->GetChildren().GetFirst()->GetData());
    ASSERT_NE(paragraph, nullptr);
    // The -9 is raised to the minimum, just as for a received message.
    EXPECT_EQ(paragraph->GetChildren().GetFirst()->GetData()->GetAttributes().GetFontSize(), glyphpad::kMinFontPoints);
}

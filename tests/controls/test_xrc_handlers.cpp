// One XRC document with every control handler of the skinned-controls set:
// loads without a log error or assertion, with the properties applied.
#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/ffile.h>
#include <wx/tooltip.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include "DAXGauge.h"
#include "DAXGaugeXmlHandler.h"
#include "DaxBorder.h"
#include "DaxBorderXmlHandler.h"
#include "DaxCheckBox.h"
#include "DaxCheckBoxXmlHandler.h"
#include "DaxStaticText.h"
#include "DaxStaticTextXmlHandler.h"
#include "FileTransferLink.h"
#include "QBitmapButton.h"
#include "QBitmapButtonXmlHandler.h"
#include "controls_fixture.h"
#include "event_pump.h"
#include "wxFileTransferLinkXmlHandler.h"
#include "wxLinkText.h"
#include "wxLinkTextXmlHandler.h"
#include "wxTextLinkCtrl.h"
#include "wxTextLinkCtrlXmlHandler.h"

using talvix::test::CapturingLog;
using talvix::test::ControlsTest;

namespace {
// Builds controls from XRC text through the wxWidgets resource system and checks that each has the
// class, flags and values the text asks for. Load fills in the picture folder, writes the document
// to a temporary file, registers the handlers and creates the panel; Find then fetches a control
// by its XRC id and checks its type. Errors and check box events arise during loading, so the log
// and the event handlers must be in place before Load is called. Buttons, check boxes and link
// texts appear twice, to cover defaults as well as given values.
const char* const kDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="root">
    <size>460,340</size>
    <object class="QBitmapButton" name="btn_plain">
      <pos>5,5</pos><size>60,24</size>
      <label>Plain</label>
    </object>
    <object class="QBitmapButton" name="btn_pics">
      <pos>70,5</pos>
      <style>wxBU_TEXT</style>
      <bitmap>@DIR@/normal.png</bitmap>
      <selected transcolour="#FF00FF">@DIR@/pressed.png</selected>
      <hover>@DIR@/hover.png</hover>
      <default>1</default>
      <label>OK</label>
    </object>
    <object class="DaxCheckBox" name="chk_auto">
      <pos>5,40</pos>
      <label>Remember me</label>
      <checked>1</checked>
    </object>
    <object class="DaxCheckBox" name="chk_sized">
      <pos>5,70</pos><size>150,20</size>
      <label>Sized</label>
      <tooltip>tip</tooltip>
    </object>
    <object class="DAXGauge" name="gauge">
      <pos>5,100</pos><size>200,18</size>
      <style>wxGA_HORIZONTAL|wxGA_SMOOTH</style>
      <range>40</range><value>10</value><shadow>2</shadow><bezel>3</bezel>
    </object>
    <object class="FileTransferLink" name="ftlink">
      <pos>5,125</pos>
      <label>Open folder</label>
    </object>
    <object class="wxLinkText" name="link_border">
      <pos>5,150</pos><size>120,20</size>
      <label>Help</label>
      <overcolour>#00AA00</overcolour>
      <bordercolour>#FF0000</bordercolour>
    </object>
    <object class="wxLinkText" name="link_plain">
      <pos>130,150</pos>
      <label>About</label>
    </object>
    <object class="wxTextLinkCtrl" name="textlink">
      <pos>5,180</pos><size>150,40</size>
      <label>Read only</label>
    </object>
    <object class="DaxBorder" name="border">
      <pos>220,5</pos><size>100,163</size>
      <style>wxBORDER_DEFAULT</style>
      <bordercolour>#102030</bordercolour>
      <object class="DaxBorderContent">
        <object class="wxPanel" name="framed"/>
      </object>
    </object>
    <object class="DaxStaticText" name="static_auto">
      <pos>5,230</pos>
      <label>abc</label>
      <color>#804020</color>
    </object>
  </object>
</resource>
)";

void WriteFile(const wxString& path, const wxString& text) {
    // The file is closed when this object goes out of scope, so the text is on disk before the
    // resource system reads it. A failed ASSERT leaves only this helper, not the test.
    wxFFile file(path, "w");
    ASSERT_TRUE(file.IsOpened());
    file.Write(text);
}

// The resource object takes ownership of the handlers and deletes them, so nothing is freed here.
void AddOurHandlers(wxXmlResource& res) {
    res.AddHandler(new QBitmapButtonXmlHandler);
    res.AddHandler(new DaxCheckBoxXmlHandler);
    res.AddHandler(new DAXGaugeXmlHandler);
    res.AddHandler(new wxFileTransferLinkXmlHandler);
    res.AddHandler(new wxLinkTextXmlHandler);
    res.AddHandler(new wxTextLinkCtrlXmlHandler);
    res.AddHandler(new DaxBorderXmlHandler);
    res.AddHandler(new DaxStaticTextXmlHandler);
}

// Looks a control up by id and casts it to the wanted class. GoogleTest's ASSERT macros cannot be
// used in a function that returns a value, so a failure is recorded with EXPECT and null is
// returned.
template <typename T>
T* Find(wxWindow* root, const char* name) {
    // Some controls take the toolkit's control name: find them by XRC id.
    wxWindow* w = root->FindWindow(wxXmlResource::GetXRCID(name));
    EXPECT_NE(nullptr, w) << name;
    // Casting a null pointer gives null again, so a missing control is reported by both checks
    // without a crash here.
    T* t = dynamic_cast<T*>(w);
    EXPECT_NE(nullptr, t) << name << " has the wrong class";
    return t;
}

class XrcTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        // All three files hold the same red 30 x 20 picture: the tests look at size and presence,
        // not at which picture is shown.
        wxImage img(30, 20);
        img.SetRGB(wxRect(0, 0, 30, 20), 200, 0, 0);
        ASSERT_TRUE(img.SaveFile(tmp.Path("normal.png"), wxBITMAP_TYPE_PNG));
        ASSERT_TRUE(img.SaveFile(tmp.Path("pressed.png"), wxBITMAP_TYPE_PNG));
        ASSERT_TRUE(img.SaveFile(tmp.Path("hover.png"), wxBITMAP_TYPE_PNG));
    }
    // Returns null when the panel cannot be created, so callers check the result before using it.
    // Each call registers the whole set of handlers again, so a test calls it once.
    wxWindow* Load(const wxString& text, const char* name) {
        // Replace works in place, so it is given a copy.
        wxString doc = text;
        doc.Replace("@DIR@", tmp.dir);
        WriteFile(tmp.Path("doc.xrc"), doc);
        // The standard handlers are needed too, for the wxPanel objects in the documents.
        res.InitAllHandlers();
        AddOurHandlers(res);
        EXPECT_TRUE(res.Load(tmp.Path("doc.xrc")));
        return res.LoadPanel(panel, name);
    }
    talvix::test::TempDir tmp;
    // Each test has its own resource object, so handlers and loaded documents do not carry over.
    // XRC ids are shared by the whole program, which is why Find can ask for them through the
    // class.
    wxXmlResource res{wxXRC_USE_LOCALE};
};
}  // namespace

TEST_F(XrcTest, EveryHandlerLoadsWithoutErrors) {
    std::vector<std::pair<wxString, int>> checkEvents;
    // Bound on the fixture's panel before loading: the events climb from the check box through the
    // loaded panel to this one.
    panel->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent& e) {
        auto* box = dynamic_cast<DaxCheckBox*>(e.GetEventObject());
        ASSERT_NE(nullptr, box);
        // The id tells the two boxes apart; whatever is not chk_auto is recorded as "other".
        checkEvents.emplace_back(e.GetId() == XRCID("chk_auto") ? "chk_auto" : "other", e.GetInt());
        EXPECT_EQ(box->IsChecked(), e.IsChecked()) << "the event carries the value";
    });
    CapturingLog log;
    wxWindow* root = Load(kDocument, "root");
    ASSERT_NE(nullptr, root);
    Settle();
    // The first error text is printed with a failure, since the count alone would not say which
    // control caused it.
    EXPECT_TRUE(log.errors.empty()) << (log.errors.empty() ? wxString() : log.errors.front());

    // Bitmap buttons.
    auto* plain = Find<QBitmapButton>(root, "btn_plain");
    EXPECT_TRUE(plain->HasFlag(wxBU_AUTODRAW)) << "no style: wxBU_AUTODRAW";
    EXPECT_FALSE(plain->GetBitmapLabel().IsOk()) << "no bitmap: only the label";
    EXPECT_EQ("Plain", plain->GetLabel());
    auto* pics = Find<QBitmapButton>(root, "btn_pics");
    EXPECT_TRUE(pics->HasFlag(wxBU_TOP)) << "wxBU_TEXT is the wxBU_TOP bit";
    EXPECT_EQ(wxSize(30, 20), pics->GetBitmapLabel().GetSize());
    EXPECT_TRUE(pics->GetBitmapPressed().IsOk());
    // Only the <selected> element has a transcolour attribute, and #FF00FF reads as 255, 0, 255.
    // The hover picture without one must be left with an invalid colour.
    EXPECT_EQ(wxColour(255, 0, 255), pics->GetStateTransColour(QBitmapButton::StateSelected));
    EXPECT_FALSE(pics->GetStateTransColour(QBitmapButton::StateHover).IsOk());
    EXPECT_FALSE(pics->GetStateTransColour(QBitmapButton::StateNormal).IsOk()) << "never for the normal picture";
    // The document gives no focus picture, and none of the others may be used in its place.
    EXPECT_FALSE(pics->GetBitmapFocus().IsOk());
    EXPECT_TRUE(pics->IsDefault());

    // Check boxes: one event each while loading, carrying the value.
    ASSERT_EQ(2u, checkEvents.size());
    // The order follows the document: chk_auto with <checked>1, then chk_sized, which has no
    // <checked> and counts as 0.
    EXPECT_EQ(std::make_pair(wxString("chk_auto"), 1), checkEvents[0]);
    EXPECT_EQ(std::make_pair(wxString("other"), 0), checkEvents[1]);
    auto* autoBox = Find<DaxCheckBox>(root, "chk_auto");
    // No <size> in the document turns on fitting to the label; chk_sized gives one and keeps it.
    EXPECT_TRUE(autoBox->GetAutoSize());
    {
        wxClientDC dc(autoBox);
        dc.SetFont(autoBox->GetFont());
        const int tw = dc.GetTextExtent("Remember me").x;
        // The width is 13, the text and 4 more; the height is the font's plus 6 but at least 12.
        // Text 90 wide in a font 17 high gives 107 x 23.
        EXPECT_EQ(wxSize(13 + tw + 4, std::max(12, dc.GetCharHeight() + 6)), autoBox->GetSize());
    }
    auto* sized = Find<DaxCheckBox>(root, "chk_sized");
    EXPECT_FALSE(sized->GetAutoSize());
    EXPECT_EQ(wxSize(150, 20), sized->GetSize());
    ASSERT_NE(nullptr, sized->GetToolTip());
    EXPECT_EQ("tip", sized->GetToolTip()->GetTip());
    EXPECT_TRUE(sized->HasFlag(wxTRANSPARENT_WINDOW));

    // Range, value, shadow and bezel have four different numbers in the document, so a mix-up
    // between them would show.
    auto* gauge = Find<DAXGauge>(root, "gauge");
    EXPECT_EQ(40, gauge->GetRange());
    EXPECT_EQ(10, gauge->GetValue());
    EXPECT_EQ(2, gauge->GetShadowWidth());
    EXPECT_EQ(3, gauge->GetBezelFace());
    EXPECT_TRUE(gauge->HasFlag(wxGA_SMOOTH));
    EXPECT_TRUE(gauge->GetContent().empty());

    auto* ftlink = Find<FileTransferLink>(root, "ftlink");
    EXPECT_TRUE(ftlink->IsLinkEnabled());
    EXPECT_EQ("Open folder", ftlink->GetLabel());

    auto* bordered = Find<wxLinkText>(root, "link_border");
    // A <bordercolour> is enough to switch the border on; link_plain has none and stays without.
    EXPECT_TRUE(bordered->IsBorderShown());
    EXPECT_EQ(wxColour(255, 0, 0), bordered->GetBorderColour());
    EXPECT_EQ(wxColour(0, 0, 255), bordered->GetCurrentColour()) << "blue before the first mouse event";
    EXPECT_EQ(wxColour(0, 170, 0), bordered->GetMouseOverColour());
    auto* plainLink = Find<wxLinkText>(root, "link_plain");
    EXPECT_FALSE(plainLink->IsBorderShown());
    EXPECT_EQ(*wxBLACK, plainLink->GetMouseOverColour()) << "overcolour defaults to black";

    auto* textLink = Find<wxTextLinkCtrl>(root, "textlink");
    // The document asks for neither flag, so both must be there without a <style>.
    EXPECT_TRUE(textLink->HasFlag(wxTE_READONLY));
    EXPECT_TRUE(textLink->HasFlag(wxTE_MULTILINE));
    EXPECT_EQ("Read only", textLink->GetValue());

    auto* border = Find<DaxBorder>(root, "border");
    EXPECT_EQ(15, border->GetSides()) << "wxBORDER_DEFAULT means all four sides here";
    EXPECT_EQ(wxColour(0x10, 0x20, 0x30), border->GetBorderColour());
    ASSERT_NE(nullptr, border->GetWindow());
    EXPECT_EQ("framed", border->GetWindow()->GetName());
    // One pixel per side is taken from 100 x 163, which leaves 98 x 161 at (1, 1).
    EXPECT_EQ(wxRect(1, 1, 98, 161), border->GetWindow()->GetRect());

    auto* text = Find<DaxStaticText>(root, "static_auto");
    EXPECT_TRUE(text->GetAutoSize());
    EXPECT_EQ(wxColour(0x80, 0x40, 0x20), text->GetFontColour());
    {
        wxClientDC dc(text);
        dc.SetFont(text->GetFont());
        // Without a <size> the text fits its label: 4 pixels are added to the text's width and 6
        // to the font's height.
        EXPECT_EQ(wxSize(dc.GetTextExtent("abc").x + 4, dc.GetCharHeight() + 6), text->GetSize());
    }
}

TEST_F(XrcTest, CheckBoxEventOnEveryLoadAndClick) {
    // One box states <checked>0 and the other leaves it out; both must send an event with false
    // while loading.
    const char* doc = R"(<?xml version="1.0"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="root">
    <object class="DaxCheckBox" name="a"><pos>0,0</pos><label>a</label><checked>0</checked></object>
    <object class="DaxCheckBox" name="b"><pos>0,30</pos><label>b</label></object>
  </object>
</resource>)";
    std::vector<bool> values;
    panel->Bind(wxEVT_CHECKBOX, [&](wxCommandEvent& e) { values.push_back(e.IsChecked()); });
    wxWindow* root = Load(doc, "root");
    ASSERT_NE(nullptr, root);
    EXPECT_EQ((std::vector<bool>{false, false}), values);

    auto* box = Find<DaxCheckBox>(root, "b");
    // Drops the two events from loading so that only clicks are counted from here on.
    values.clear();
    for (int i = 0; i < 3; ++i) {
        // A press alone toggles the box; no release is sent. Box b starts unchecked, so three
        // presses give true, false, true.
        wxMouseEvent down(wxEVT_LEFT_DOWN);
        down.SetEventObject(box);
        box->GetEventHandler()->ProcessEvent(down);
    }
    EXPECT_EQ((std::vector<bool>{true, false, true}), values) << "one event per click, with the new state";
    // The third press left the box checked, so this sets the value it already has and must still
    // send the fourth event.
    box->SetValue(true);
    EXPECT_EQ(4u, values.size()) << "sent also when the value does not change";
}

TEST_F(XrcTest, BorderContentErrors) {
    // The content object has no child, so there is nothing for the border to frame.
    const char* doc = R"(<?xml version="1.0"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxPanel" name="root">
    <object class="DaxBorder" name="empty">
      <size>50,50</size>
      <object class="DaxBorderContent"/>
    </object>
  </object>
</resource>)";
    // Takes the expected error message, so it has to exist before the document is loaded.
    CapturingLog log;
    wxWindow* root = Load(doc, "root");
    ASSERT_NE(nullptr, root);
    auto* border = Find<DaxBorder>(root, "empty");
    // The mistake costs only the framed window: the border itself is still created and can be
    // found.
    EXPECT_EQ(nullptr, border->GetWindow());
    EXPECT_FALSE(border->GetBorderColour().IsOk()) << "no bordercolour: no lines";
    // All captured messages are searched, so the test does not depend on the order of errors, only
    // on the exact wording.
    bool found = false;
    for (const wxString& e : log.errors)
        if (e.Contains("Error in resource: no control within notebook's <page> tag.")) found = true;
    EXPECT_TRUE(found);

    // Outside a border panel the content class is not this handler's.
    auto* handler = new DaxBorderXmlHandler;
    wxXmlResource own;
    // The handler now belongs to this resource object, which deletes it; the pointer is valid only
    // as long as own exists.
    own.AddHandler(handler);
    wxXmlNode node(wxXML_ELEMENT_NODE, "object");
    node.AddAttribute("class", "DaxBorderContent");
    EXPECT_FALSE(handler->CanHandle(&node));
    // AddAttribute appends without replacing, so the old class must go first or it would still be
    // the one found.
    node.DeleteAttribute("class");
    node.AddAttribute("class", "DaxBorder");
    EXPECT_TRUE(handler->CanHandle(&node));
}

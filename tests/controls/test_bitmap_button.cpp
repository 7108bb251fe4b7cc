// The skinned push button: shape from picture, state pictures, clicks, keys
// and what the screen shows through its cut-out corners.
#include <gtest/gtest.h>

#include <vector>

#include <wx/dialog.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "QBitmapButton.h"
#include "controls_fixture.h"
#include "event_pump.h"

using talvix::test::ControlsTest;
using talvix::test::Solid;
using talvix::test::CornerImage;

namespace {
// Key colour for cut-out pixels. The face colours differ from it and from each other, so one pixel
// tells which picture is on the screen.
const wxColour kMagenta(255, 0, 255);
const wxColour kRed(200, 20, 20);
const wxColour kGreen(20, 180, 40);
const wxColour kYellow(230, 220, 20);

// The rectangles of a region do not overlap, so their sum is the exact number of pixels; an empty
// region gives 0.
long RegionArea(const wxRegion& region) {
    long area = 0;
    for (wxRegionIterator it(region); it; ++it) area += static_cast<long>(it.GetW()) * it.GetH();
    return area;
}

// Calls the handlers directly and returns when they are done; the real pointer does not move. The
// handlers see the left button as held only if leftDown is passed, so a press passes true and a
// release leaves it out.
void SendMouse(wxWindow* w, wxEventType type, const wxPoint& pt, bool leftDown = false) {
    wxMouseEvent event(type);
    event.SetPosition(pt);
    event.SetEventObject(w);
    event.m_leftDown = leftDown;
    w->GetEventHandler()->ProcessEvent(event);
}
}  // namespace

TEST(CreateRgnFromBitmap, OpaquePixelsOfAnyDepthCentredInTheRectangle) {
    talvix::test::InitImageHandlers();
    // Four corners of 2 x 2 are magenta, which leaves 80 - 16 = 64 opaque pixels.
    const wxImage rgb = CornerImage(10, 8, kRed, kMagenta, 2);
    // A palette picture: saved as an 8-bit BMP and read back as a bitmap.
    talvix::test::TempDir tmp;
    wxImage toSave = rgb;
    const unsigned char pr[] = {kRed.Red(), 255}, pg[] = {kRed.Green(), 0}, pb[] = {kRed.Blue(), 255};
    toSave.SetPalette(wxPalette(2, pr, pg, pb));
    // Writes the pixels through the image's own palette instead of a computed one, so magenta
    // survives exactly and can still be matched.
    toSave.SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_8BPP_PALETTE);
    ASSERT_TRUE(toSave.SaveFile(tmp.Path("pal.bmp"), wxBITMAP_TYPE_BMP));
    wxBitmap palette;
    ASSERT_TRUE(palette.LoadFile(tmp.Path("pal.bmp"), wxBITMAP_TYPE_BMP));

    // The points lie on either side of an edge. In 14 x 12 the picture starts at (2, 2), so (4, 2)
    // is its opaque pixel (2, 0) and (3, 3) its corner pixel (1, 1). In 6 x 4, columns 2 to 9 and
    // rows 2 to 7 remain; only the lower right corner is still among them, hence 48 - 4 = 44. That
    // region is not cut at the right and bottom.
    struct Case {
        const char* name;
        wxRegion region;
        long area;
        wxPoint inside, outside;
    } cases[] = {
        {"24-bit, same size", CreateRgnFromBitmap(rgb, kMagenta, wxRect(0, 0, 10, 8)), 80 - 16, {2, 0}, {1, 1}},
        {"palette bitmap", CreateRgnFromBitmap(palette, kMagenta, wxRect(0, 0, 10, 8)), 80 - 16, {5, 7}, {9, 7}},
        {"centred in a larger rectangle", CreateRgnFromBitmap(rgb, kMagenta, wxRect(0, 0, 14, 12)), 64, {4, 2},
         {3, 3}},
        // 10 x 8 centred in 6 x 4 starts at (-2, -2): two columns and rows fall away.
        {"larger than the rectangle", CreateRgnFromBitmap(rgb, kMagenta, wxRect(0, 0, 6, 4)), 8 * 6 - 4, {0, 0},
         {-1, 0}},
        {"no transparent colour: whole picture", CreateRgnFromBitmap(rgb, wxColour(), wxRect(0, 0, 10, 8)), 80,
         {9, 7}, {10, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.area, RegionArea(c.region));
        EXPECT_EQ(wxInRegion, c.region.Contains(c.inside));
        EXPECT_EQ(wxOutRegion, c.region.Contains(c.outside));
    }
    // A null bitmap gives an empty region, not the whole rectangle.
    EXPECT_TRUE(CreateRgnFromBitmap(wxNullBitmap, kMagenta, wxRect(0, 0, 5, 5)).IsEmpty());
}

// Builds up the order disabled, pressed, hover, focus, normal by letting a stronger state join a
// weaker one that still holds. A state without a picture of its own falls back to normal.
TEST_F(ControlsTest, ButtonStatePrecedenceAndFallbackToNormal) {
    auto* button = new QBitmapButton(panel, wxID_ANY, Solid(40, 20, kRed), wxPoint(10, 10), wxSize(40, 20));
    Settle();
    const wxPoint centre(20, 10);
    // Only a normal picture: every state shows it.
    SendMouse(button, wxEVT_ENTER_WINDOW, centre);
    EXPECT_EQ(QBitmapButton::StateNormal, button->GetDrawState());

    button->SetBitmapHover(Solid(40, 20, kGreen));
    button->SetBitmapSelected(Solid(40, 20, kYellow));
    button->SetBitmapDisabled(Solid(40, 20, *wxLIGHT_GREY));
    button->SetBitmapFocus(Solid(40, 20, *wxBLUE));
    // The pointer has been inside since the first event; what changed is that a hover picture now
    // exists.
    SendMouse(button, wxEVT_MOTION, centre);
    EXPECT_EQ(QBitmapButton::StateHover, button->GetDrawState());
    SendMouse(button, wxEVT_LEFT_DOWN, centre, true);
    EXPECT_EQ(QBitmapButton::StateSelected, button->GetDrawState()) << "pressed wins over hover";
    // The left button has not been released, so pressed and disabled hold together here.
    button->Disable();
    EXPECT_EQ(QBitmapButton::StateDisabled, button->GetDrawState()) << "disabled wins over pressed";
    button->Enable();
    // Ends hover, which would otherwise hide the focus state checked next.
    SendMouse(button, wxEVT_LEAVE_WINDOW, wxPoint(-5, -5));
    button->SetFocus();
    // Focus arrives through the event loop, so the state cannot be read right after SetFocus.
    talvix::test::PumpUntil([button] { return button->HasFocus(); }, talvix::test::kSlowWaitMs);
    EXPECT_EQ(QBitmapButton::StateFocus, button->GetDrawState());
    SendMouse(button, wxEVT_ENTER_WINDOW, centre);
    EXPECT_EQ(QBitmapButton::StateHover, button->GetDrawState()) << "hover wins over focus";
}

TEST_F(ControlsTest, ButtonSetterSynonymsHaveTheSameEffect) {
    const wxBitmap pic = Solid(8, 8, kGreen);
    using One = void (QBitmapButton::*)(const wxBitmap&);
    using Two = void (QBitmapButton::*)(const wxBitmap&, const wxColour&);
    // Each row tests one setter without a colour and its synonym with one. The rows also swap the
    // pair, so the four setters are covered in both overloads; the member pointer types select the
    // overload.
    const struct {
        One one;
        Two two;
        QBitmapButton::State state;
    } cases[] = {
        {&QBitmapButton::SetBitmapLabel, &QBitmapButton::SetBitmapNormal, QBitmapButton::StateNormal},
        {&QBitmapButton::SetBitmapNormal, &QBitmapButton::SetBitmapLabel, QBitmapButton::StateNormal},
        {&QBitmapButton::SetBitmapPressed, &QBitmapButton::SetBitmapSelected, QBitmapButton::StateSelected},
        {&QBitmapButton::SetBitmapSelected, &QBitmapButton::SetBitmapPressed, QBitmapButton::StateSelected},
    };
    for (const auto& c : cases) {
        // Fresh buttons without pictures, so a picture found later can come only from the setter
        // under test.
        auto* a = new QBitmapButton(panel, wxID_ANY, wxNullBitmap);
        auto* b = new QBitmapButton(panel, wxID_ANY, wxNullBitmap);
        (a->*c.one)(pic);
        (b->*c.two)(pic, kMagenta);
        // IsSameAs asks whether both objects share the same bitmap data, which is stricter than
        // equal pixels.
        EXPECT_TRUE(a->GetStateBitmap(c.state).IsSameAs(pic));
        EXPECT_TRUE(b->GetStateBitmap(c.state).IsSameAs(pic));
        EXPECT_EQ(kMagenta, b->GetStateTransColour(c.state));
        // The overload without a colour must leave the state's colour invalid, meaning nothing is
        // cut out.
        EXPECT_FALSE(a->GetStateTransColour(c.state).IsOk());
    }
}

TEST_F(ControlsTest, ButtonTransColourForAllStatesReshapesAtOnce) {
    // The colour may be set before a picture exists; it is stored for every state and the shape
    // stays empty.
    auto* early = new QBitmapButton(panel, wxID_ANY, wxNullBitmap, wxPoint(0, 0), wxSize(12, 12));
    early->SetTransColour(kMagenta);
    EXPECT_TRUE(early->GetShape().IsEmpty()) << "no picture yet: the colour is only stored";
    for (int s = 0; s < QBitmapButton::StateCount; ++s)
        EXPECT_EQ(kMagenta, early->GetStateTransColour(static_cast<QBitmapButton::State>(s)));

    auto* button = new QBitmapButton(panel, wxID_ANY, wxBitmap(CornerImage(20, 10, kRed, kMagenta, 3)),
                                     wxPoint(0, 20), wxSize(20, 10));
    Settle();
    // Without a colour the shape is the full client area, last row and column included.
    EXPECT_EQ(wxInRegion, button->GetShape().Contains(19, 9));
    button->SetTransColour(kMagenta);
    // No event is pumped after SetTransColour, so the new shape must be there when the call
    // returns. Four 3 x 3 corners take 36 of the 200 pixels.
    EXPECT_EQ(wxOutRegion, button->GetShape().Contains(19, 9));
    EXPECT_EQ(200 - 36, RegionArea(button->GetShape()));
}

TEST_F(ControlsTest, ButtonClickOnShapeOnlyAndKeys) {
    auto* text = new wxTextCtrl(panel, wxID_ANY, "", wxPoint(200, 10), wxSize(100, 28));
    auto* button = new QBitmapButton(panel, 501, wxBitmap(CornerImage(40, 24, kRed, kMagenta, 6)), wxPoint(10, 10),
                                     wxSize(40, 24));
    // Sets the same picture again with its key colour; this cuts out the 6 x 6 corners that the
    // clicks below aim at.
    button->SetBitmapLabel(button->GetBitmapLabel(), kMagenta);
    int clicks = 0;
    // Button events are command events and travel up to the parent, so the panel sees them with
    // the button's id and object.
    panel->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        EXPECT_EQ(501, e.GetId());
        EXPECT_EQ(button, e.GetEventObject());
        ++clicks;
    });
    Settle();

    SendMouse(button, wxEVT_LEFT_DOWN, wxPoint(1, 1), true);
    SendMouse(button, wxEVT_LEFT_UP, wxPoint(1, 1));
    EXPECT_EQ(0, clicks) << "a click in a cut-out corner is no click";
    SendMouse(button, wxEVT_LEFT_DOWN, wxPoint(20, 12), true);
    SendMouse(button, wxEVT_LEFT_UP, wxPoint(20, 12));
    EXPECT_EQ(1, clicks);
    // Pressed on the shape but released at (39, 23), in the lower right cut-out. Both ends of a
    // click must lie on the shape.
    SendMouse(button, wxEVT_LEFT_DOWN, wxPoint(20, 12), true);
    SendMouse(button, wxEVT_LEFT_UP, wxPoint(39, 23));
    EXPECT_EQ(1, clicks) << "released over the cut-out: no click";

    // Real keys through the X server.
    wxUIActionSimulator sim;
    button->SetFocus();
    // Simulated keys go to the window with the focus, so sending one earlier could reach another
    // window.
    ASSERT_TRUE(talvix::test::PumpUntil([button] { return button->HasFocus(); }, talvix::test::kSlowWaitMs));
    sim.Char(WXK_SPACE);
    // Waiting for each count before the next key ties every click to the key that caused it.
    ASSERT_TRUE(talvix::test::PumpUntil([&] { return clicks == 2; }, talvix::test::kSlowWaitMs));
    sim.Char(WXK_RETURN);
    ASSERT_TRUE(talvix::test::PumpUntil([&] { return clicks == 3; }, talvix::test::kSlowWaitMs));

    // Enter in a plain text field clicks the default button only.
    text->SetFocus();
    ASSERT_TRUE(talvix::test::PumpUntil([text] { return text->HasFocus(); }, talvix::test::kSlowWaitMs));
    sim.Char(WXK_RETURN);
    // An event that should not come cannot be waited for, so a fixed time is given in which a
    // wrong click would show.
    Settle(200);
    EXPECT_EQ(3, clicks);
    // SetDefault returns the previous default item, and there was none.
    EXPECT_EQ(nullptr, button->SetDefault());
    EXPECT_TRUE(button->IsDefault());
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(talvix::test::PumpUntil([&] { return clicks == 4; }, talvix::test::kSlowWaitMs));
    button->Disable();
    sim.Char(WXK_RETURN);
    Settle(200);
    EXPECT_EQ(4, clicks) << "a disabled default button is not clicked";
}

// Escape and Enter in a dialog whose buttons are skinned, as real keys from a
// plain text field: the dialog's escape button and its default item answer.
TEST_F(ControlsTest, DialogKeysClickTheSkinnedEscapeAndDefaultButtons) {
    // Above wxID_HIGHEST, so it cannot clash with a stock id such as wxID_OK.
    constexpr int kOther = wxID_HIGHEST + 7;
    struct Case {
        const char* name;
        std::vector<int> buttons;
        int escapeId;            // the dialog's setting
        int key;
        int defaultItem;         // set with the toolkit's own call; wxID_NONE: none
        bool cancelDisabled;
        int clicked;             // expected; wxID_NONE: nothing clicked
    };
    // With wxID_ANY as escape id, Escape looks for Cancel first and then for the affirmative
    // button; wxID_NONE switches it off. An explicit id is taken as it is, and a disabled button
    // swallows the key without a click.
    const Case cases[] = {
        {"Escape clicks Cancel", {wxID_OK, wxID_CANCEL}, wxID_ANY, WXK_ESCAPE, wxID_NONE, false, wxID_CANCEL},
        {"no Cancel: the affirmative button", {wxID_OK}, wxID_ANY, WXK_ESCAPE, wxID_NONE, false, wxID_OK},
        {"an escape id of its own", {wxID_CANCEL, kOther}, kOther, WXK_ESCAPE, wxID_NONE, false, kOther},
        {"Escape switched off", {wxID_OK, wxID_CANCEL}, wxID_NONE, WXK_ESCAPE, wxID_NONE, false, wxID_NONE},
        {"a disabled Cancel is not clicked", {wxID_CANCEL}, wxID_CANCEL, WXK_ESCAPE, wxID_NONE, true, wxID_NONE},
        {"Enter clicks the default item", {wxID_OK, wxID_CANCEL}, wxID_ANY, WXK_RETURN, wxID_CANCEL, false,
         wxID_CANCEL},
        {"Enter without a default item", {wxID_OK, wxID_CANCEL}, wxID_ANY, WXK_RETURN, wxID_NONE, false, wxID_NONE},
    };
    wxUIActionSimulator sim;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* dialog = new wxDialog(frame, wxID_ANY, "keys", wxPoint(50, 50), wxSize(300, 120));
        auto* text = new wxTextCtrl(dialog, wxID_ANY, "", wxPoint(10, 10), wxSize(120, 25));
        int x = 10;
        for (int id : c.buttons) {
            auto* button = new QBitmapButton(dialog, id, Solid(60, 22, kRed), wxPoint(x, 60), wxSize(60, 22));
            if (id == wxID_CANCEL && c.cancelDisabled) button->Disable();
            // The dialog's own call is used here, while the test above goes through the button's
            // SetDefault.
            if (id == c.defaultItem) dialog->SetDefaultItem(button);
            x += 70;
        }
        dialog->SetEscapeId(c.escapeId);
        std::vector<int> clicked;
        // The handler does not skip the event, so the dialog's own button handling does not run
        // and cannot close it. It holds a reference to clicked, which is why the dialog must be
        // gone before the iteration ends.
        dialog->Bind(wxEVT_BUTTON, [&clicked](wxCommandEvent& e) { clicked.push_back(e.GetId()); });
        // Shown without a modal loop, so the test keeps control and can send the key itself.
        dialog->Show();
        dialog->Raise();  // takes the X input focus from the frame
        // The dialog has to be active before its text field can take the keyboard focus.
        ASSERT_TRUE(talvix::test::PumpUntil([dialog] { return dialog->IsActive(); }, talvix::test::kSlowWaitMs));
        text->SetFocus();
        ASSERT_TRUE(talvix::test::PumpUntil([text] { return text->HasFocus(); }, talvix::test::kSlowWaitMs));
        sim.Char(c.key);
        if (c.clicked == wxID_NONE) {
            Settle(200);
            EXPECT_TRUE(clicked.empty());
        } else {
            ASSERT_TRUE(talvix::test::PumpUntil([&] { return !clicked.empty(); }, talvix::test::kSlowWaitMs));
            // Comparing the whole list checks the id and also that there was exactly one click.
            EXPECT_EQ(std::vector<int>{c.clicked}, clicked);
        }
        dialog->Destroy();
        // Destroy only queues a top-level window for deletion; pumping events lets that happen
        // while clicked still exists.
        Settle(50);
    }
}

TEST_F(ControlsTest, ButtonCutOutCornersShowTheParentBeforeAndAfterHover) {
    // The corners are 8 x 8, so (2, 2), (57, 2) and (57, 27) fall in cut-outs, while (30, 4) lies
    // on the face between the upper two.
    auto* button = new QBitmapButton(panel, wxID_ANY, wxBitmap(CornerImage(60, 30, kRed, kMagenta, 8)),
                                     wxPoint(20, 20), wxSize(60, 30));
    button->SetBitmapHover(wxBitmap(CornerImage(60, 30, kGreen, kMagenta, 8)), kMagenta);
    button->SetTransColour(kMagenta);
    Settle();

    wxImage shot = Grab(button);
    // The screen is read, not the button's own drawing, so this proves the parent is seen through
    // the corner.
    EXPECT_EQ(kPanelColour, Pixel(shot, 2, 2));
    EXPECT_EQ(kPanelColour, Pixel(shot, 57, 27));
    EXPECT_EQ(kRed, Pixel(shot, 30, 4));

    SendMouse(button, wxEVT_ENTER_WINDOW, wxPoint(30, 15));
    EXPECT_EQ(QBitmapButton::StateHover, button->GetDrawState());
    Settle();
    shot = Grab(button);
    EXPECT_EQ(kGreen, Pixel(shot, 30, 4)) << "the hover picture is shown";
    // Checked again because the hover repaint could leave magenta or the old picture in the
    // corners.
    EXPECT_EQ(kPanelColour, Pixel(shot, 2, 2)) << "the corner still shows the parent";
    EXPECT_EQ(kPanelColour, Pixel(shot, 57, 2));
}

TEST_F(ControlsTest, ButtonLabelTurnsGreyWhenDisabled) {
    auto* button = new QBitmapButton(panel, wxID_ANY, wxNullBitmap, wxPoint(10, 10), wxSize(120, 40));
    button->SetLabel("MMMM");
    // Large bold strokes contain fully covered pixels, so the exact text colour occurs even if the
    // edges are smoothed.
    button->SetFont(wxFontInfo(16).Bold());
    Settle();
    // Counts exact matches only; blended edge pixels belong to neither colour.
    auto count = [](const wxImage& img, const wxColour& c) {
        int n = 0;
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x)
                if (Pixel(img, x, y) == c) ++n;
        return n;
    };
    wxImage shot = Grab(button);
    EXPECT_GT(count(shot, *wxBLACK), 0);
    button->Disable();
    Settle();
    shot = Grab(button);
    // No black may remain, so the label is redrawn in grey and not painted over the old one.
    EXPECT_EQ(0, count(shot, *wxBLACK));
    EXPECT_GT(count(shot, wxColour(172, 168, 153)), 0);
}

TEST_F(ControlsTest, ButtonEraseSwitchPaintsTheSkinBackground) {
    const wxColour back(240, 200, 10);
    // Supplies a one-colour background picture of the buttons' size under the name the button
    // looks up. It stays in scope while the buttons paint.
    talvix::test::SkinFile skin({{"bitmapbutton_bk", back, {40, 20}}}, {});
    ASSERT_TRUE(skin.loaded);
    // The two buttons differ only in the erase switch, so a difference on the screen comes from
    // it.
    auto* plain = new QBitmapButton(panel, wxID_ANY, wxNullBitmap, wxPoint(10, 10), wxSize(40, 20));
    auto* erased = new QBitmapButton(panel, wxID_ANY, wxNullBitmap, wxPoint(60, 10), wxSize(40, 20));
    erased->SetEraseBk(true);
    erased->Refresh();
    Settle();
    // With the switch off the panel shows through, even though the skin has a background picture.
    EXPECT_EQ(kPanelColour, Pixel(Grab(plain), 20, 3));
    EXPECT_EQ(back, Pixel(Grab(erased), 20, 3));
}

// Border panel, gauge, static text and splitter button.
#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/ffile.h>

#include "DAXGauge.h"
#include "DaxBorder.h"
#include "DaxSkinResource.h"
#include "DaxSplitterButton.h"
#include "DaxStaticText.h"
#include "QBitmapButton.h"
#include "controls_fixture.h"
#include "event_pump.h"

using talvix::test::ControlsTest;

// Checks four controls by their geometry, by pixels grabbed from the screen and by the events they
// post. The drawing tests place a control on the fixture's panel, call Settle and then Grab, and
// compare single pixels or count those of one exact colour. The two splitter tests differ in the
// skin: one loads pictures whose colours tell direction and state apart, the other releases the
// skin first and reads the arrow's text. Splitter events are queued, so they show up only once
// events are pumped.
TEST_F(ControlsTest, BorderPlacesItsWindowBySides) {
    // Each side that is switched on takes one pixel from the inner window. All four turn 100 x 163
    // into 98 x 161 at (1, 1), while top and bottom alone turn 60 x 40 into 60 x 38 at (0, 1).
    const struct {
        long sides;
        wxSize panel;
        wxRect framed;
    } cases[] = {
        {15, {100, 163}, {1, 1, 98, 161}},
        {DaxBorder::BorderLeft, {100, 50}, {1, 0, 99, 50}},
        {DaxBorder::BorderTop | DaxBorder::BorderBottom, {60, 40}, {0, 1, 60, 38}},
        {0, {30, 30}, {0, 0, 30, 30}},
    };
    for (const auto& c : cases) {
        auto* border = new DaxBorder(panel, wxID_ANY, wxPoint(0, 0), c.panel, c.sides);
        auto* inner = new wxPanel(panel, wxID_ANY);
        // The window starts out as a child of the fixture's panel, and SetWindow moves it into the
        // border.
        border->SetWindow(inner);
        EXPECT_EQ(border, inner->GetParent());
        // Setting the size it already has would cause no size event, so the border is first made
        // one pixel wider.
        border->SetSize(c.panel.x + 1, c.panel.y);  // a size event places the window
        border->SetSize(c.panel);
        EXPECT_EQ(c.framed, inner->GetRect()) << "sides " << c.sides;
        // The inner window is by now a child of the border and goes with it.
        border->Destroy();
    }
}

TEST_F(ControlsTest, BorderDottedAndSolidLinesOnScreen) {
    const wxColour line(250, 250, 0);
    auto* dotted = new DaxBorder(panel, wxID_ANY, wxPoint(20, 20), wxSize(10, 6), 15);
    dotted->SetBorderColour(line, true);
    auto* left = new DaxBorder(panel, wxID_ANY, wxPoint(60, 20), wxSize(20, 10), DaxBorder::BorderLeft);
    left->SetBorderColour(line, false);
    Settle();

    const wxImage shot = Grab(dotted);
    // The dots run round the frame with every second pixel set, and each side starts afresh at its
    // corner. So two dots touch where sides meet, as (0, 4) and (0, 5) do, which an unbroken count
    // round the frame would not give.
    std::set<std::pair<int, int>> expected = {
        {0, 0}, {0, 2}, {0, 4},                      // left, downwards
        {0, 5}, {2, 5}, {4, 5}, {6, 5}, {8, 5},      // bottom, rightwards
        {9, 5}, {9, 3}, {9, 1},                      // right, upwards
        {9, 0}, {7, 0}, {5, 0}, {3, 0}, {1, 0},      // top, leftwards
    };
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool onLine = x == 0 || y == 0 || x == 9 || y == 5;
            // Points inside the frame are not compared, only the outermost rows and columns.
            if (!onLine) continue;
            const bool dot = expected.count({x, y}) > 0;
            EXPECT_EQ(dot, Pixel(shot, x, y) == line) << "point " << x << "," << y;
        }

    const wxImage solid = Grab(left);
    for (int y = 0; y < 9; ++y) EXPECT_EQ(line, Pixel(solid, 0, y)) << "left line row " << y;
    EXPECT_NE(line, Pixel(solid, 19, 5)) << "no right line";
}

TEST_F(ControlsTest, GaugeDrawsItsTextOverTheBar) {
    auto* gauge = new DAXGauge(panel, wxID_ANY, 100, "", wxPoint(10, 10), wxSize(200, 24));
    // The value equals the range, so the bar fills the whole width and the middle pixel must have
    // its colour.
    gauge->SetValue(100);
    Settle();
    wxImage shot = Grab(gauge);
    const wxColour bar = Pixel(shot, 100, 12);
    EXPECT_EQ(DAXGauge::BarColour(), bar);
    // Counts exact matches only, so blended pixels at the edges of letters do not count.
    auto count = [](const wxImage& img, const wxColour& c) {
        int n = 0;
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x) n += Pixel(img, x, y) == c;
        return n;
    };
    EXPECT_EQ(0, count(shot, *wxBLACK)) << "an empty content draws only the bar";

    gauge->SetContent("HHHH 50%");
    Settle();
    shot = Grab(gauge);
    const wxPoint at = gauge->GetContentPosition();
    int dark = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 200; ++x)
            if (Pixel(shot, x, y) == *wxBLACK) {
                ++dark;
                // No black pixel may lie left of the reported start, which ties
                // GetContentPosition() to what is really painted.
                EXPECT_GE(x, at.x);
            }
    EXPECT_GT(dark, 0) << "the text is drawn over the filled bar";
    EXPECT_EQ(bar, Pixel(shot, 3, 12)) << "the bar around the text stays";

    // A text wider than the bar starts at (text width - bar width) / 2.
    auto* narrow = new DAXGauge(panel, wxID_ANY, 10, "a rather long progress text", wxPoint(10, 50), wxSize(40, 20));
    wxClientDC dc(narrow);
    // The measuring DC needs the font the gauge draws with, or the computed start would not match.
    dc.SetFont(*wxNORMAL_FONT);
    const wxSize text = dc.GetTextExtent(narrow->GetContent());
    EXPECT_EQ((text.x - 40) / 2, narrow->GetContentPosition().x);
    narrow->SetValue(50);
    EXPECT_EQ(10, narrow->GetValue()) << "clamped to the range";
}

TEST_F(ControlsTest, StaticTextSizesToItsLabelAndPaintsItsColour) {
    auto* text = new DaxStaticText(panel, wxID_ANY, "MMMM", wxPoint(10, 10), wxSize(200, 40));
    text->SetFont(wxFontInfo(14).Bold());
    text->SetFontColour(wxColour(0, 200, 0));
    Settle();
    wxImage shot = Grab(text);
    // Blended edge pixels are not counted; one pixel in the full font colour is enough to show
    // that the colour is used.
    int green = 0;
    for (int y = 0; y < shot.GetHeight(); ++y)
        for (int x = 0; x < shot.GetWidth(); ++x) green += Pixel(shot, x, y) == wxColour(0, 200, 0);
    EXPECT_GT(green, 0);
    EXPECT_EQ(kPanelColour, Pixel(shot, 190, 35)) << "transparent background";
    EXPECT_EQ(wxSize(200, 40), text->GetSize()) << "no auto size by default";
    text->SetAutoSize(true);
    // The fitted size is read only after a repaint, so the control may change its size as late as
    // that.
    text->Refresh();
    Settle();
    wxClientDC dc(text);
    dc.SetFont(text->GetFont());
    // The label gets 4 extra pixels across and 6 down: text 50 wide in a font 20 high gives 54 x
    // 26.
    EXPECT_EQ(wxSize(dc.GetTextExtent("MMMM").x + 4, dc.GetCharHeight() + 6), text->GetSize());
}

namespace {
// Reads the corner pixel of the picture for the button's present state, which is enough because
// each skin picture has a single colour.
wxColour Shown(QBitmapButton* b) {
    const wxImage img = b->GetStateBitmap(b->GetDrawState()).ConvertToImage();
    return wxColour(img.GetRed(0, 0), img.GetGreen(0, 0), img.GetBlue(0, 0));
}
}  // namespace

TEST_F(ControlsTest, SplitterButtonFlipsAndPostsInvertedStates) {
    // Left pictures are reds and right ones blues, so a colour tells which way the arrow points.
    // The skin is loaded before the splitter is made, since the splitter takes its pictures and
    // background from it.
    talvix::test::SkinFile skin({{"splitebtn_leftnormal", {200, 0, 0}, {8, 12}},
                                 {"splitebtn_lefthover", {255, 80, 80}, {8, 12}},
                                 {"splitebtn_rightnormal", {0, 0, 200}, {8, 12}},
                                 {"splitebtn_righthover", {80, 80, 255}, {8, 12}}},
                                {{"splitebtn_background", {0x20, 0x30, 0x40}}});
    ASSERT_TRUE(skin.loaded);
    auto* splitter = new DaxSplitterButton(panel, 321, wxPoint(0, 0), wxSize(20, 100));
    QBitmapButton* arrow = splitter->GetArrowButton();
    ASSERT_NE(nullptr, arrow);
    EXPECT_EQ(DaxSplitterButton::kArrowButtonId, arrow->GetId());
    EXPECT_EQ(1, splitter->GetState());
    EXPECT_EQ(wxColour(0x20, 0x30, 0x40), splitter->GetBackgroundColour());
    EXPECT_EQ(wxColour(200, 0, 0), Shown(arrow)) << "direction 0, state 1: left pictures";
    // Goes by way of another height so that a size event places the arrow.
    splitter->SetSize(20, 101);
    splitter->SetSize(20, 100);
    // The 8 x 12 arrow is centred in 20 x 100: (20 - 8) / 2 = 6 and (100 - 12) / 2 = 44.
    EXPECT_EQ(wxRect(6, 44, 8, 12), arrow->GetRect());

    std::vector<bool> inverted;
    panel->Bind(daxEVT_SPLITTERBTN_CHANGED, [&](daxSplitterButtonEvent& e) {
        EXPECT_EQ(321, e.GetId());
        EXPECT_EQ(nullptr, e.GetEventObject());
        inverted.push_back(e.IsInverted());
    });
    // The picture changes during the click, but the event waits in the queue. Both clicks are
    // therefore done before the first event is handled, and each event must carry the mark of its
    // own click.
    arrow->Click();
    EXPECT_TRUE(inverted.empty()) << "posted, not sent";
    EXPECT_EQ(wxColour(0, 0, 200), Shown(arrow));
    arrow->Click();
    talvix::test::PumpUntil([&] { return inverted.size() == 2; }, talvix::test::kSlowWaitMs);
    EXPECT_EQ((std::vector<bool>{true, false}), inverted);
    EXPECT_EQ(wxColour(200, 0, 0), Shown(arrow));

    splitter->SetDirection(DaxSplitterButton::DirectionRight);
    EXPECT_EQ(wxColour(0, 0, 200), Shown(arrow)) << "direction 1, state 1: right pictures";
    // Setting the same direction twice must not flip the arrow back.
    splitter->SetDirection(DaxSplitterButton::DirectionRight);
    EXPECT_EQ(wxColour(0, 0, 200), Shown(arrow));
}

TEST_F(ControlsTest, SplitterButtonWithoutSkinShowsArrowText) {
    // Comes before the splitter is made, so that no skin left by an earlier test can supply
    // pictures or the background.
    DaxSkinResource::GetInstance()->Release();
    auto* splitter = new DaxSplitterButton(panel, wxID_ANY, wxPoint(0, 0), wxSize(20, 100));
    QBitmapButton* arrow = splitter->GetArrowButton();
    // The arrow keeps the size it has with skin pictures, so the layout does not depend on a skin.
    EXPECT_EQ(wxSize(8, 12), arrow->GetSize());
    EXPECT_EQ("<", arrow->GetLabel());
    EXPECT_FALSE(splitter->GetBackgroundColour() == wxColour(0x20, 0x30, 0x40));
    arrow->Click();
    EXPECT_EQ(">", arrow->GetLabel());
    arrow->Click();
    EXPECT_EQ("<", arrow->GetLabel());
}

TEST(SplitterButtonEvent, CopiesAndAssignment) {
    daxSplitterButtonEvent a(daxEVT_SPLITTERBTN_CHANGED, 7);
    a.SetInverted(true);
    // Queued events are delivered as clones. If Clone() produced only the base class, the inverted
    // mark would be lost on the way, so the type is checked as well as the values. The caller owns
    // the clone.
    std::unique_ptr<wxEvent> clone(a.Clone());
    auto* copy = dynamic_cast<daxSplitterButtonEvent*>(clone.get());
    ASSERT_NE(nullptr, copy);
    EXPECT_TRUE(copy->IsInverted());
    EXPECT_EQ(7, copy->GetId());
    // Type and id differ from those of a, so that the test can tell what the assignment leaves
    // alone.
    daxSplitterButtonEvent b(wxEVT_NULL, 1);
    b = a;
    EXPECT_TRUE(b.IsInverted());
    EXPECT_EQ(1, b.GetId()) << "assignment copies the mark only";
}

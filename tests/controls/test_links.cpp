// Link texts, the hyperlink base and the file-transfer link.
#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include "FileTransferLink.h"
#include "controls_fixture.h"
#include "event_pump.h"
#include "wxLinkText.h"

using talvix::test::ControlsTest;
using talvix::test::Solid;

namespace {
// Drives the link controls with mouse events made by hand and checks their colours, sizes, painted
// pixels and the events that reach the parent panel. Mouse hands an event straight to the window's
// handler, so no real pointer is needed and the outcome can be read on the next line.
// LinkTextExtent measures text in the link's own font, which gives the size tests a figure to
// compare with. Clicks are observed through handlers bound on the panel, to which command events
// climb from the link.
void Mouse(wxWindow* w, wxEventType type, bool leftDown = false) {
    wxMouseEvent event(type);
    event.SetEventObject(w);
    event.m_leftDown = leftDown;
    w->GetEventHandler()->ProcessEvent(event);
}

wxSize LinkTextExtent(const wxLinkText* link, const wxString& text) {
    // A memory DC needs a bitmap selected into it before use; one pixel is enough because nothing
    // is drawn.
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    dc.SetFont(link->GetLinkFont());
    return dc.GetTextExtent(text);
}
}  // namespace

TEST_F(ControlsTest, LinkTextColoursFollowTheMouseAndClicksReachTheParent) {
    auto* link = new wxLinkText(panel, 77, "Weather", wxPoint(10, 10));
    std::vector<wxEventType> events;
    panel->Bind(wxEVT_BUTTON, [&](wxCommandEvent& e) {
        EXPECT_EQ(77, e.GetId());
        EXPECT_EQ(link, e.GetEventObject());
        events.push_back(e.GetEventType());
    });
    panel->Bind(wxEVT_COMMAND_LEFT_DCLICK, [&](wxCommandEvent& e) { events.push_back(e.GetEventType()); });

    // The rows form one sequence and each depends on the state left by the row before, so they
    // cannot be reordered. On entering, leftDown decides between green and blue.
    const struct {
        wxEventType type;
        bool leftDown;
        wxColour colour;
    } steps[] = {
        {wxEVT_NULL, false, *wxBLACK},                    // full constructor: black
        {wxEVT_ENTER_WINDOW, false, wxColour(0, 255, 0)}, // green under the mouse
        {wxEVT_LEFT_DOWN, true, wxColour(0, 0, 255)},     // blue while pressed
        {wxEVT_LEAVE_WINDOW, true, *wxBLACK},             // left with the button held
        {wxEVT_ENTER_WINDOW, true, wxColour(0, 0, 255)},  // back: pressed again
        {wxEVT_LEFT_UP, false, wxColour(0, 255, 0)},      // click completes
        {wxEVT_LEFT_DOWN, true, wxColour(0, 0, 255)},
        {wxEVT_LEFT_UP, false, wxColour(0, 255, 0)},
        {wxEVT_LEFT_DCLICK, true, wxColour(0, 255, 0)},
    };
    for (const auto& step : steps) {
        // wxEVT_NULL stands for no event at all, so the first row checks the colour right after
        // construction.
        if (step.type != wxEVT_NULL) Mouse(link, step.type, step.leftDown);
        EXPECT_EQ(step.colour, link->GetCurrentColour()) << "after event " << step.type;
    }
    // The first press still counts as a click although the mouse left and came back before the
    // release. The double click adds its own event and no further wxEVT_BUTTON.
    EXPECT_EQ((std::vector<wxEventType>{wxEVT_BUTTON, wxEVT_BUTTON, wxEVT_COMMAND_LEFT_DCLICK}), events);
}

TEST_F(ControlsTest, LinkTextSizes) {
    auto* link = new wxLinkText(panel, wxID_ANY, "", wxPoint(0, 0));
    EXPECT_EQ(wxSize(0, link->GetCharHeight() + 4), link->GetDefaultSize()) << "empty label";
    const int cw = link->GetCharWidth();
    link->SetLabel(wxString::FromUTF8("ab\xe4\xb8\xad"));  // two narrow, one wide character
    // Each narrow character counts cw + 1, the wide one 2 * cw, and 2 is added at the end: with cw
    // = 8 that is 18 + 16 + 2 = 36.
    EXPECT_EQ(2 * (cw + 1) + 2 * cw + 2, link->GetDefaultSize().x);

    const wxString text = "The weather service answers with a long text for the card";
    auto* wrap = new wxLinkText(panel, wxID_ANY, text, wxPoint(20, 40), wxSize(300, 20));
    const wxSize full = LinkTextExtent(wrap, text);
    // A height of 0 asks the link to work out its own height for the wrapped text.
    wrap->SetSize(20, 40, 100, 0, wxSIZE_AUTO);
    int lines = 1;
    // Counts lines of 99 pixels, one less than the width. A text 250 wide goes 250, 151, 52 and
    // needs 3 lines, while exactly 198 still fits on 2.
    for (int rest = full.x; rest > 99; rest -= 99) ++lines;
    EXPECT_EQ(wxRect(20, 40, 100, lines * full.y + 4), wrap->GetRect());
    // A height other than 0 is taken as given, even if the wrapped text needs more.
    wrap->SetSize(30, 50, 100, 30, wxSIZE_AUTO);
    EXPECT_EQ(wxRect(30, 50, 100, 30), wrap->GetRect());

    // Fitting to a label that fits on one line gives exactly its width.
    wrap->SetLabel("short", true);
    EXPECT_EQ(LinkTextExtent(wrap, "short").x, wrap->GetSize().x);
    EXPECT_EQ(LinkTextExtent(wrap, "short").y + 4, wrap->GetSize().y);
}

TEST_F(ControlsTest, LinkTextPicturesAndBorderOnScreen) {
    const wxColour red(220, 0, 0), green(0, 160, 0), border(10, 20, 200);
    auto* link = new wxLinkText(panel, wxID_ANY, "", wxPoint(10, 10), wxSize(100, 20));
    link->SetBitmap(Solid(8, 8, red));
    link->SetBitmapStyle(wxBITMAP_RIGHT);
    // With a width of 100 and an offset of 20, the 6-pixel picture covers columns 80 to 85. That
    // is why 82 must be green, 79 must not, and the red picture is looked for at 75.
    link->SetBitmapButton(1, Solid(6, 6, green), 20);
    link->DrawBorder(true, border);
    Settle();
    ASSERT_EQ(wxSize(100, 20), link->GetSize());
    const wxImage shot = Grab(link);
    EXPECT_EQ(red, Pixel(shot, 4, 4)) << "picture at the left";
    EXPECT_EQ(green, Pixel(shot, 82, 3)) << "button picture at width - offset";
    EXPECT_NE(green, Pixel(shot, 79, 3));
    EXPECT_EQ(red, Pixel(shot, 75, 4)) << "picture again left of the button picture";
    // Columns 0 and 99 and row 19 are the outermost pixels of the 100 x 20 link.
    EXPECT_EQ(border, Pixel(shot, 0, 10));
    EXPECT_EQ(border, Pixel(shot, 99, 10));
    EXPECT_EQ(border, Pixel(shot, 50, 19));
}

TEST_F(ControlsTest, HyperLinkVisitedColour) {
    auto* link = new FileTransferLink(panel, wxID_ANY, "file.txt", wxPoint(5, 5));
    EXPECT_EQ(wxColour("BLUE"), link->GetForegroundColour());
    // No size was passed, so the link takes its best size.
    EXPECT_EQ(link->GetBestSize(), link->GetSize());
    link->SetVisited(true);
    EXPECT_EQ(wxColour("BLUE"), link->GetForegroundColour()) << "marking alone does not recolour";
    // The link is already marked as visited, so setting the visited colour takes effect at once.
    link->SetVisitedColour(wxColour("PURPLE"));
    EXPECT_EQ(wxColour("PURPLE"), link->GetForegroundColour());
    link->SetNormalColour(*wxRED);
    EXPECT_EQ(wxColour("PURPLE"), link->GetForegroundColour()) << "a visited link keeps its visited colour";
}

TEST_F(ControlsTest, FileTransferLinkEnableAndClicks) {
    auto* link = new FileTransferLink(panel, 55, "Open", wxPoint(5, 5));
    link->SetEnabledColour(wxColour(0, 0, 128));
    link->SetDisabledColour(wxColour(128, 128, 128));
    link->SetHoverColour(wxColour(200, 0, 0));
    int received = 0;
    wxEvtHandler* queue = nullptr;
    panel->Bind(wxEVT_FILETRNSFER_LEFT_CLICK, [&](wxCommandEvent& e) {
        ++received;
        EXPECT_EQ(55, e.GetId());
        // Only the first arrival is queued again; without this test each copy would queue another
        // and the events would never end.
        if (received == 1) {
            EXPECT_NE(nullptr, dynamic_cast<wxFileTransferLinkEvent*>(&e));
            EXPECT_EQ(link, e.GetEventObject());
            queue = panel;
            // AddPendingEvent stores what Clone() returns. The copy arrives as a plain
            // wxCommandEvent, so a queued handler cannot rely on the derived type.
            panel->GetEventHandler()->AddPendingEvent(e);  // a queued copy is a plain command event
        } else {
            EXPECT_EQ(nullptr, dynamic_cast<wxFileTransferLinkEvent*>(&e));
        }
    });

    wxMouseEvent down(wxEVT_LEFT_DOWN);
    link->GetEventHandler()->ProcessEvent(down);
    EXPECT_EQ(1, received) << "delivered during the click";
    // The press is skipped, so processing can go on to further handlers after the link has sent
    // its own event.
    EXPECT_TRUE(down.GetSkipped());
    // The queued copy arrives only when pending events are handled; the wait ends at the second
    // arrival or at the time limit.
    talvix::test::PumpUntil([&] { return received == 2; }, talvix::test::kSlowWaitMs);
    EXPECT_EQ(2, received);
    EXPECT_NE(nullptr, queue);

    EXPECT_TRUE(link->Enable(false));
    // Callers cannot learn from IsEnabled() whether the link is active, because disabling changes
    // only the link's own state, colour and cursor.
    EXPECT_TRUE(link->IsEnabled()) << "the native window stays enabled";
    EXPECT_EQ(wxColour(128, 128, 128), link->GetForegroundColour());
    EXPECT_FALSE(link->GetHoverCursor().IsOk());
    // Entering a disabled link must not bring up the hover colour.
    wxMouseEvent enter(wxEVT_ENTER_WINDOW);
    link->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(wxColour(128, 128, 128), link->GetForegroundColour());
    wxMouseEvent again(wxEVT_LEFT_DOWN);
    link->GetEventHandler()->ProcessEvent(again);
    EXPECT_FALSE(again.GetSkipped());
    // Pending events are handled before counting, otherwise an event that was queued rather than
    // sent would go unnoticed.
    talvix::test::PumpPending();
    EXPECT_EQ(2, received) << "a disabled link sends nothing";

    link->Enable(true);
    EXPECT_EQ(wxColour(0, 0, 128), link->GetForegroundColour());
    EXPECT_TRUE(link->GetHoverCursor().IsOk());
    // The same enter event that had no effect on the disabled link now brings the hover colour,
    // and leaving returns to the enabled colour.
    link->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(wxColour(200, 0, 0), link->GetForegroundColour());
    wxMouseEvent leave(wxEVT_LEAVE_WINDOW);
    link->GetEventHandler()->ProcessEvent(leave);
    EXPECT_EQ(wxColour(0, 0, 128), link->GetForegroundColour());
}

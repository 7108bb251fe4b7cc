/*
 * Drives a fold book on the real screen and records the fold events it sends. SetUp shows a frame
 * holding a recorder panel, and books and page windows are made as children of that panel, so book
 * events that travel up the window tree land in its list. Clicks go through simulated pointer
 * input and need the event loop pumped before their result can be read. Pictures are taken from
 * the screen itself, then searched by colour.
 */
#include "foldbook_fixture.h"

#include <cstdlib>

#include <wx/app.h>
#include <wx/dcscreen.h>
#include <wx/uiaction.h>

#include "event_pump.h"

namespace talvix::test {

// A click outranks the fold flags, so a record with both set reads "click name". The object
// pointer is used here, not a copied label, so call this while the page still exists.
std::string FoldRecord::Describe() const {
    auto* page = dynamic_cast<wxWindow*>(object);
    const std::string name = page ? page->GetLabel().ToStdString() : "?";
    if (captionClicked) return "click " + name;
    if (expanded) return "+" + name;
    if (collapsed) return "-" + name;
    return "none " + name;
}

FoldEventRecorder::FoldEventRecorder(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    // Without a Skip call the event stops at this panel and does not reach the frame.
    Bind(wxEVT_KESPFOLD_EVENT, [this](wxKespFoldEvent& event) {
        events.push_back({event.GetEventObject(), event.GetId(), event.IsExpand(), event.IsCollapsed(),
                          event.IsCaptionClicked()});
    });
}

std::vector<std::string> FoldEventRecorder::Described() const {
    std::vector<std::string> out;
    for (const FoldRecord& r : events) out.push_back(r.Describe());
    return out;
}

bool FoldEventRecorder::HasClick() const {
    for (const FoldRecord& r : events)
        if (r.captionClicked) return true;
    return false;
}

void FoldBookTest::SetUp() {
    // A missing XPM handler is taken as the sign that the image handlers have not been set up yet.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_XPM)) wxInitAllImageHandlers();
    frame = new wxFrame(nullptr, wxID_ANY, "foldbook", wxPoint(0, 0), wxSize(640, 560));
    recorder = new FoldEventRecorder(frame);
    frame->Show();
    PumpUntil([this] { return frame->IsShownOnScreen(); }, talvix::test::kSlowWaitMs);
    PointerAway();
    Settle();
}

void FoldBookTest::TearDown() {
    // Hidden at once: a frame waiting for deletion must not cover the next test's.
    frame->Hide();
    frame->Destroy();
    PumpPending();
    // Destroy only queues a top-level window; idle processing deletes it, along with the recorder
    // and its children.
    if (wxTheApp) wxTheApp->ProcessIdle();
}

wxKespFoldBook* FoldBookTest::MakeBook(kespFold_Expand_Mode mode, const wxSize& size) {
    return new wxKespFoldBook(recorder, wxID_ANY, mode, wxPoint(10, 10), size);
}

wxWindow* FoldBookTest::MakePageWindow(int height, const wxColour& colour) {
    auto* window = new wxPanel(recorder, wxID_ANY, wxDefaultPosition, wxSize(300, height));
    window->SetBackgroundColour(colour);
    return window;
}

wxWindow* FoldBookTest::CaptionOf(wxKespFoldItem* page) {
    // The caption is taken to be the page's first child, so the page must already have one.
    return page->GetChildren().GetFirst()->GetData();
}

void FoldBookTest::MovePointer(wxWindow* window, const wxPoint& pt) {
    wxUIActionSimulator sim;
    sim.MouseMove(window->ClientToScreen(pt));
}

void FoldBookTest::PointerAway() {
    wxUIActionSimulator().MouseMove(1270, 1010);
}

void FoldBookTest::ClickCaption(wxKespFoldItem* page) {
    // Old records go first, or HasClick would be satisfied by an earlier click.
    recorder->events.clear();
    wxWindow* caption = CaptionOf(page);
    // GTK makes a double click of two presses close together in place and time.
    const int x = 40 + (m_clicks++ % 2) * 60;
    // Successive clicks land at x 40, 100, 40 and so on.
    MovePointer(caption, wxPoint(x, 10));
    Settle(30);
    wxUIActionSimulator().MouseClick();
    EXPECT_TRUE(PumpUntil([this] { return recorder->HasClick(); })) << "no click reached the book's parent";
}

void FoldBookTest::Settle(int ms) {
    // The condition never holds, so events are pumped for the whole time.
    PumpUntil([] { return false; }, ms);
}

wxImage FoldBookTest::Grab(wxWindow* window) {
    // Pending painting is carried out first, so the grab does not show stale content.
    window->Update();
    return GrabScreen(wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()));
}

bool FoldBookTest::HasColourNear(const wxImage& image, const wxRect& area, const wxColour& colour, int tolerance) {
    for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
        for (int x = area.GetLeft(); x <= area.GetRight(); ++x) {
            // An area may reach past the picture; the part outside never matches.
            if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) continue;
            if (std::abs(image.GetRed(x, y) - colour.Red()) <= tolerance &&
                std::abs(image.GetGreen(x, y) - colour.Green()) <= tolerance &&
                std::abs(image.GetBlue(x, y) - colour.Blue()) <= tolerance)
                return true;
        }
    return false;
}

int FoldBookTest::TextWidth(const wxString& text, const wxFont& font) {
    wxScreenDC dc;
    dc.SetFont(font);
    return dc.GetTextExtent(text).x;
}

wxColour FoldBookTest::Pixel(const wxImage& image, int x, int y) {
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

wxBitmap SolidBitmap(int w, int h, const wxColour& colour) {
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

}  // namespace talvix::test

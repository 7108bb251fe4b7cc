#pragma once
// Shared pieces of the fold-book tests: a shown frame whose panel records
// every fold event that reaches it, real pointer input through the X server,
// and pixel helpers for screen grabs.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <string>
#include <vector>

#include "wxKespFoldBook.h"
#include "wxKespFoldEvent.h"
#include "wxKespFoldItem.h"
#include "screen_grab.h"
#include "wx_guards.h"

/// Rectangles print as x,y w x h in test messages.
inline void PrintTo(const wxRect& r, std::ostream* os) {
    *os << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
}

namespace talvix::test {

/// One fold event as the book's parent saw it.
struct FoldRecord {
    wxObject* object;
    int id;
    bool expanded, collapsed, captionClicked;
    /// "+Name", "-Name" or "click Name" for a page labelled Name.
    std::string Describe() const;
};

/// The book's parent: keeps every wxEVT_KESPFOLD_EVENT it receives.
class FoldEventRecorder : public wxPanel {
public:
    explicit FoldEventRecorder(wxWindow* parent);
    std::vector<FoldRecord> events;
    /// The events described in order, for comparing with a list.
    std::vector<std::string> Described() const;
    bool HasClick() const;
};

class FoldBookTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A book on the recorder at (10, 10).
    wxKespFoldBook* MakeBook(kespFold_Expand_Mode mode, const wxSize& size);
    /// A plain page window of this height, to hand to a page.
    wxWindow* MakePageWindow(int height, const wxColour& colour = wxColour(240, 240, 240));

    /// The caption bar of a page (its first child window).
    static wxWindow* CaptionOf(wxKespFoldItem* page);
    /// Clicks the caption with the real pointer and waits until the book's
    /// parent has heard of the click. Successive clicks land a few pixels
    /// apart, so that two never make a double click.
    void ClickCaption(wxKespFoldItem* page);
    /// Moves the real pointer to a point of `window` (client coordinates).
    static void MovePointer(wxWindow* window, const wxPoint& pt);
    /// Moves the pointer to a corner of the screen, away from every window.
    static void PointerAway();

    /// Lets the window system map and paint what was shown or changed.
    static void Settle(int ms = 100);
    /// What the screen shows in `window`.
    static wxImage Grab(wxWindow* window);
    /// Whether some pixel in `area` is within `tolerance` of `colour` on each channel.
    static bool HasColourNear(const wxImage& image, const wxRect& area, const wxColour& colour, int tolerance = 40);
    /// How wide `text` is drawn in `font`.
    static int TextWidth(const wxString& text, const wxFont& font);
    static wxColour Pixel(const wxImage& image, int x, int y);

    wxFrame* frame = nullptr;
    FoldEventRecorder* recorder = nullptr;
    AssertGuard asserts;

private:
    int m_clicks = 0;
};

/// A picture w x h of one colour.
wxBitmap SolidBitmap(int w, int h, const wxColour& colour);

}  // namespace talvix::test

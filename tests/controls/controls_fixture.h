#pragma once
// Shared pieces of the control tests: a shown frame to put controls on, a
// log that records messages, an assert handler that fails the test, and a
// grab of what the screen shows.
#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <vector>

#include "screen_grab.h"
#include "wx_guards.h"

namespace talvix::test {

/// Registers the image handlers once.
void InitImageHandlers();

/// A bitmap of w x h pixels, all of colour `c`.
wxBitmap Solid(int w, int h, const wxColour& c);

/// A frame with a panel of a known colour, shown on the display.
class ControlsTest : public ::testing::Test {
protected:
    static const wxColour kPanelColour;
    void SetUp() override;
    void TearDown() override;
    /// Lets the window system map and paint what was shown or changed.
    static void Settle(int ms = 120);
    /// What the screen shows in `window`'s client area.
    static wxImage Grab(wxWindow* window);
    static wxColour Pixel(const wxImage& image, int x, int y);

    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
    AssertGuard asserts;
};

/// A temporary folder removed with its files at the end of the test.
class TempDir {
public:
    TempDir();
    ~TempDir();
    wxString Path(const wxString& name) const;
    wxString dir;
};

/// A skin resource file of solid pictures and colours, loaded into the skin
/// registry while the object lives.
class SkinFile {
public:
    struct Picture {
        const char* id;
        wxColour colour;
        wxSize size;
    };
    struct Colour {
        const char* id;
        wxColour colour;
    };
    SkinFile(const std::vector<Picture>& pictures, const std::vector<Colour>& colours);
    ~SkinFile();
    TempDir tmp;
    bool loaded = false;
};

/// A picture w x h of `fill` whose four corners (k x k) are `corner`.
wxImage CornerImage(int w, int h, const wxColour& fill, const wxColour& corner, int k);

}  // namespace talvix::test

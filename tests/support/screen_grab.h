#pragma once
// What the X server shows, read back for pixel checks of real windows.
#include <wx/gdicmn.h>
#include <wx/colour.h>
#include <wx/image.h>

#include <ostream>

/// Colours print as RGB in test messages.
inline void PrintTo(const wxColour& c, std::ostream* os) {
    *os << "RGB(" << int(c.Red()) << "," << int(c.Green()) << "," << int(c.Blue()) << ")";
}

namespace talvix::test {

/// What the screen shows in a rectangle (screen coordinates); an empty image
/// when it cannot be read.
wxImage GrabScreen(const wxRect& rect);

}  // namespace talvix::test

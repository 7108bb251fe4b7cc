#pragma once
// Where a client started beside another one opens its main window.
#include <vector>

#include <wx/gdicmn.h>

namespace talvix::shell {

/// The screen rectangles of the shown top-level windows of other processes
/// of this program on this display (a client the user started before);
/// empty without an X display or a window manager that lists its windows.
std::vector<wxRect> OtherClientWindows();

/// Where a window that wants `size` opens in `area`, and at which size: no
/// larger than the area, in its middle unless that covers one of `others`;
/// then beside them (on the right, else on the left), and when neither fits,
/// the middle moved down and right clear of their corner. Always inside the area.
wxRect PlaceClearOf(const wxSize& size, const wxRect& area, const std::vector<wxRect>& others);

}  // namespace talvix::shell

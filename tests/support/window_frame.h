#pragma once
// Where the X server really shows a top-level window, read from the server
// rather than from the toolkit's own bookkeeping.
#include <wx/gdicmn.h>

class wxWindow;

namespace talvix::test {

/// The screen rectangle of `topLevel` with the window manager's frame
/// around it (the window itself without a window manager); an empty
/// rectangle while it is not viewable or cannot be read.
wxRect FrameOnScreen(const wxWindow* topLevel);

}  // namespace talvix::test

#pragma once
// Where a top-level window first shows, set on the GTK window itself.
#include <wx/gdicmn.h>

class wxTopLevelWindow;

/// Puts `window` at `at` (its frame's top-left) when it is realized but not
/// yet on the screen; false otherwise. wx shows a window of a kind it has not
/// shown before only once the window manager has told it that kind's frame:
/// it realizes the window at the screen's origin meanwhile, which drops a
/// place set before, and the window would first show at the origin.
bool PlaceBeforeShowing(wxTopLevelWindow& window, const wxPoint& at);

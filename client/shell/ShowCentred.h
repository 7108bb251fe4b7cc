#pragma once
// How the menu commands bring up a side window.
#include <wx/frame.h>

namespace talvix::shell {

/// Restores `frame` when iconised, centres it on the screen, shows it and
/// brings it to the front.
inline void ShowCentred(wxFrame* frame) {
    if (frame->IsIconized()) frame->Iconize(false);
    frame->Centre(wxBOTH);
    frame->Show();
    frame->Raise();
}

}  // namespace talvix::shell

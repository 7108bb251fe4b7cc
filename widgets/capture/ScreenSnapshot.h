#pragma once
// The frozen picture of the whole display for the screen capture.
#include <wx/bitmap.h>
#include <wx/string.h>

namespace screencapture {

/// The X root window read through GDK, at the root window's size. An invalid
/// bitmap when no snapshot can be taken; `why` then says why.
wxBitmap TakeScreenSnapshot(wxString& why);

}  // namespace screencapture

#pragma once
// The chat-window library's stand-alone browser window for a web address.
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxIEFrame;

/// Opens a browser frame titled `title` on `address`, `size` large (the
/// frame's default size for wxDefaultSize), and shows it. `secondSize` is
/// the size the frame may be toggled to and `option` its option word; both
/// are kept for callers and unused by this frame. Null for an empty address.
wxIEFrame* ShowBrowserFrame(const wxString& title, const wxString& address, const wxSize& size = wxDefaultSize,
                            const wxSize& secondSize = wxDefaultSize, int option = 0);

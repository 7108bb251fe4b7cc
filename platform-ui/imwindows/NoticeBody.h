#pragma once
// The body of a window that shows one received text (a broadcast, a system
// message), laid out within bounds.
#include <cstddef>

#include <wx/string.h>

class wxSizer;
class wxWindow;

/// The characters of a body a window lays out.
inline constexpr size_t kNoticeShownChars = 16 * 1024;

/// Adds to `sizer` a read-only text control of `window` showing the first
/// lines and characters of `text`, long clusters folded and long unbroken
/// runs broken (a text control pays by the line, the cluster and the run); when cut, a "N more lines" link under it
/// opens the whole text in a view that lays out only what is in view. The
/// records keep the whole body.
void AddNoticeBody(wxWindow& window, wxSizer& sizer, const wxString& text);

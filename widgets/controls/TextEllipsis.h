#pragma once
// Cutting a caption to a width with "...".
#include <functional>

#include <wx/string.h>

namespace talvix::controls {

/// Measures the width of a text in pixels.
using TextWidth = std::function<int(const wxString&)>;

/// The caption itself when it is at most `maxWidth` wide; otherwise its
/// longest prefix that still fits with "..." appended, followed by "..."
/// ("..." alone when no prefix fits). Widths grow with length, so the prefix
/// is found by halving: a huge caption costs a few dozen measurements.
wxString EllipsizeToWidth(const wxString& caption, int maxWidth, const TextWidth& width);

/// The work area's tab title: the title itself when at most `maxWidth` wide,
/// else its shortest prefix that measures at least `maxWidth` (the whole
/// title when none does) followed by "...".
wxString CutTitleAtWidth(const wxString& title, int maxWidth, const TextWidth& width);

}  // namespace talvix::controls

#pragma once
// A peer's text in a row, a title or a short label: a few lines at most,
// whatever the text holds.
#include <cstddef>

#include <wx/string.h>

namespace glyphpad {

/// The first `chars` characters of `text` on one line: each line end a
/// blank, made shapeable (ShapeableText), an ellipsis where it
/// was cut. Linear in `chars`, however long the rest of the text is.
wxString OneLineText(const wxString& text, size_t chars);

/// What of `text` a short label lays out: its first `lines` line ends and
/// `chars` characters, long clusters folded (BoundShownText), an ellipsis
/// where it was cut.
wxString ShortText(const wxString& text, size_t lines, size_t chars);

/// `text` with a line end after every `most` characters of a run with no
/// blank or line end in it: a text control wraps one unbroken run by
/// measuring it whole, at a cost that grows faster than its length.
wxString BreakLongRuns(const wxString& text, size_t most);

}  // namespace glyphpad

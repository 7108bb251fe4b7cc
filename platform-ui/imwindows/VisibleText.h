#pragma once
// A peer's text shown as it is, never as it wants to look.
#include <wx/string.h>
#include <wx/window.h>

/// `text` with every control, bidirectional-override, zero-width and
/// line-separator character written as "<U+XXXX>", so that a name like
/// "invoice<U+202E>gpj.sh" cannot pass for "invoicehs.jpg".
wxString VisibleText(const wxString& text);

/// `text` broken into lines (at any character, since a file name has no
/// spaces to break at) that each fit `width` pixels in `window`'s font.
wxString WrapAnywhere(const wxWindow& window, const wxString& text, int width);

#pragma once
// What a toaster, tip or request window shows of a peer's text: a short start.
#include <cstddef>

#include <wx/string.h>

#include "ShownLine.h"

/// Characters and line ends of a peer's text an announcement lays out; the
/// whole line waits in its conversation or the records. A quarter-megabyte
/// body laid out in a toaster froze the GUI for seconds per line, and so
/// did a short one of many line ends or one long cluster.
constexpr size_t kAnnouncedChars = 300;
constexpr size_t kAnnouncedLines = 6;

/// `text` cut to kAnnouncedLines and kAnnouncedChars, long clusters folded,
/// an ellipsis marking the cut.
inline wxString AnnouncedText(const wxString& text) {
    return glyphpad::ShortText(text, kAnnouncedLines, kAnnouncedChars);
}

#pragma once
// What a toaster or desktop notice shows of a peer's text: a short prefix.
#include <cstddef>

#include <wx/string.h>

/// Characters of a peer's text an announcement shows; the whole line waits
/// in its conversation. A quarter-megabyte body laid out in a toaster froze
/// the GUI for seconds per line.
constexpr size_t kAnnouncedChars = 300;

/// `text` cut to kAnnouncedChars, an ellipsis marking the cut.
inline wxString AnnouncedText(const wxString& text) {
    if (text.length() <= kAnnouncedChars) return text;
    return text.Left(kAnnouncedChars) + wxString::FromUTF8("\xE2\x80\xA6");
}

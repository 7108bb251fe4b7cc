/*
 * Makes text fit rows, titles and labels: two functions cut it and mark the cut with an ellipsis,
 * the third keeps it whole but puts line ends into long unbroken runs.
 */
#include "ShownLine.h"

#include <algorithm>

#include "PeerTextBounds.h"

namespace glyphpad {

namespace {
const char kEllipsis[] = "\xE2\x80\xA6";
}

wxString OneLineText(const wxString& text, size_t chars) {
    wxString line;
    line.reserve(std::min(text.length(), chars));
    size_t taken = 0;
    for (wxString::const_iterator c = text.begin(); c != text.end() && taken < chars; ++c, ++taken)
        line += IsLineEnd(*c) ? wxUniChar(' ') : *c;
    line = ShapeableText(line);
    // Counts the characters read, not those in line, whose length shaping may have changed.
    return taken < text.length() ? line + wxString::FromUTF8(kEllipsis) : line;
}

wxString ShortText(const wxString& text, size_t lines, size_t chars) {
    ShownTextLimits limits;
    limits.lines = lines;
    limits.chars = chars;
    const ShownText shown = BoundShownText(text, limits);
    return shown.IsCut() ? shown.text + wxString::FromUTF8(kEllipsis) : shown.text;
}

wxString BreakLongRuns(const wxString& text, size_t most) {
    if (most == 0 || text.length() <= most) return text;
    wxString out;
    out.reserve(text.length() + text.length() / most);
    size_t run = 0;
    for (wxUniChar c : text) {
        if (IsLineEnd(c) || c == ' ' || c == '\t') {
            run = 0;
        } else if (run++ == most) {
            out += '\n';
            // The current character opens the new run, so it already counts: with most 3,
            // "abcdefg" becomes abc, def and g.
            run = 1;
        }
        out += c;
    }
    return out;
}

}  // namespace glyphpad

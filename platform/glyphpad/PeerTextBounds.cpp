#include "PeerTextBounds.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <pango/pango.h>
#include <wx/intl.h>

#include "BidiControls.h"

namespace glyphpad {

wxString FoldLongClusters(const wxString& text, size_t marks) {
    // Short texts cannot hold a cluster past the bound.
    if (text.length() <= marks + 1) return text;
    const wxScopedCharBuffer utf8 = text.utf8_str();
    const long chars = g_utf8_strlen(utf8.data(), static_cast<gssize>(utf8.length()));
    std::vector<PangoLogAttr> attrs(text.length() + 1);
    if (static_cast<size_t>(chars) == text.length()) {
        pango_get_log_attrs(utf8.data(), static_cast<int>(utf8.length()), -1, pango_language_get_default(),
                            attrs.data(), static_cast<int>(attrs.size()));
    } else {
        // Not convertible as a whole (no such text reaches a window whole):
        // every character that is no mark starts a cluster.
        size_t i = 0;
        for (wxString::const_iterator c = text.begin(); c != text.end(); ++c, ++i)
            attrs[i].is_cursor_position = !g_unichar_ismark(static_cast<gunichar>((*c).GetValue()));
    }
    wxString out;
    out.reserve(text.length());
    size_t inCluster = 0;  // characters of the current cluster so far
    size_t folded = 0;     // characters of it left out
    auto flush = [&] {
        if (folded > 0) out << "<+" << folded << " marks>";
        folded = 0;
    };
    size_t i = 0;
    for (wxString::const_iterator c = text.begin(); c != text.end(); ++c, ++i) {
        if (attrs[i].is_cursor_position) {
            flush();
            inCluster = 0;
        }
        if (++inCluster > marks + 1) {
            ++folded;
            continue;
        }
        out << *c;
    }
    flush();
    return out;
}

wxString ShapeableText(const wxString& text, size_t marks) {
    return BalancedBidiControls(FoldLongClusters(text, marks));
}

ShownText BoundShownText(const wxString& text, const ShownTextLimits& limits) {
    ShownText shown;
    // Direction controls are balanced as the text is taken: a control shown
    // as its code, and a pop added at a line end, count as what they show.
    BidiBalancer bidi;
    wxString kept;
    kept.reserve(std::min(text.length(), limits.chars));
    size_t lines = 0;
    size_t end = 0;
    const size_t length = text.length();
    for (wxString::const_iterator c = text.begin(); c != text.end(); ++c) {
        if (IsLineEnd(*c)) {
            // A carriage return before a line feed ends one line, not two.
            const bool pair = *c == '\r' && c + 1 != text.end() && *(c + 1) == '\n';
            if (lines == limits.lines) break;
            if (!pair) ++lines;
        }
        if (!BidiBalancer::Affects(*c)) {
            if (kept.length() >= limits.chars) break;
            kept << *c;
        } else {
            const BidiBalancer before = bidi;
            const size_t keptBefore = kept.length();
            bidi.Put(*c, kept);
            if (kept.length() > limits.chars) {
                kept.Truncate(keptBefore);
                bidi = before;
                break;
            }
        }
        ++end;
    }
    bidi.Close(kept);
    if (end < length) {
        shown.hiddenChars = length - end;
        for (wxString::const_iterator c = text.begin() + static_cast<std::ptrdiff_t>(end); c != text.end(); ++c)
            if (IsLineEnd(*c) && !(*c == '\r' && c + 1 != text.end() && *(c + 1) == '\n')) ++shown.hiddenLines;
    }
    shown.text = FoldLongClusters(kept, limits.marks);
    return shown;
}

wxString MoreLabel(const ShownText& shown) {
    if (shown.hiddenLines > 0)
        return wxString::Format(wxPLURAL("%zu more line", "%zu more lines", shown.hiddenLines), shown.hiddenLines);
    return wxString::Format(wxPLURAL("%zu more character", "%zu more characters", shown.hiddenChars),
                            shown.hiddenChars);
}

}  // namespace glyphpad

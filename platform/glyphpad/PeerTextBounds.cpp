#include "PeerTextBounds.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <pango/pango.h>
#include <wx/intl.h>

#include "BidiControls.h"

namespace glyphpad {

bool IsDefaultIgnorable(wxUint32 c) {
    // Default_Ignorable_Code_Point of the Unicode character database.
    if (c < 0x00AD) return false;
    return c == 0x00AD || c == 0x034F || c == 0x061C || c == 0x115F || c == 0x1160 || c == 0x17B4 || c == 0x17B5 ||
           (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
           c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
           (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

namespace {

bool IsMark(wxUint32 c) {
    return g_unichar_ismark(static_cast<gunichar>(c));
}

/// Whether `c` may join a cluster beyond one base and a mark or two: marks,
/// ignorables, Hangul jamo (a syllable of any length) and joiners of emoji.
bool MayLengthenCluster(wxUint32 c) {
    return c >= 0x0300 && (IsMark(c) || IsDefaultIgnorable(c) || (c >= 0x1100 && c <= 0x11FF) ||
                           (c >= 0xA960 && c <= 0xA97F) || (c >= 0xD7B0 && c <= 0xD7FF));
}

}  // namespace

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
    bool marked = false;   // the current cluster holds a mark
    bool joined = false;   // and ends in marks and ignorables
    auto flush = [&] {
        if (folded > 0) out << "<+" << folded << " marks>";
        folded = 0;
    };
    size_t i = 0;
    for (wxString::const_iterator c = text.begin(); c != text.end(); ++c, ++i) {
        const wxUint32 v = (*c).GetValue();
        const bool mark = IsMark(v);
        // Direction controls start a run of their own for the shaper, and the
        // balancer's must never be folded away.
        const bool joining = mark || (IsDefaultIgnorable(v) && !IsBidiControl(*c));
        // Marks parted by ignorables go on the cluster of the mark before.
        if (attrs[i].is_cursor_position && !(joining && joined && marked)) {
            flush();
            inCluster = 0;
            marked = false;
        }
        marked = marked || mark;
        joined = joining;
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

bool IsShapeable(const wxString& text) {
    if (std::none_of(text.begin(), text.end(), [](wxUniChar c) {
            const wxUint32 v = c.GetValue();
            return MayLengthenCluster(v) || IsBidiControl(c);
        }))
        return true;
    return ShapeableText(text) == text;
}

bool IsShapeableWhileWritten(const wxString& text) {
    if (IsShapeable(text)) return true;
    return FoldLongClusters(text) == text && NestsWithinDepth(text);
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

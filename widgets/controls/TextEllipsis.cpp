#include "TextEllipsis.h"

namespace talvix::controls {

wxString EllipsizeToWidth(const wxString& caption, int maxWidth, const TextWidth& width) {
    if (width(caption) <= maxWidth) return caption;
    // Largest n in [0, length - 1] whose prefix + "..." fits; 0 when none.
    size_t lo = 0, hi = caption.length() ? caption.length() - 1 : 0;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo + 1) / 2;
        if (width(caption.Left(mid) + "...") <= maxWidth) lo = mid;
        else hi = mid - 1;
    }
    return caption.Left(lo) + "...";
}

wxString CutTitleAtWidth(const wxString& title, int maxWidth, const TextWidth& width) {
    if (width(title) <= maxWidth) return title;
    // Smallest n in [1, length - 1] whose prefix reaches the width; the whole
    // length when none does.
    const size_t length = title.length();
    size_t lo = 1, hi = length;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        if (mid < length && width(title.Left(mid)) >= maxWidth) hi = mid;
        else lo = mid + 1;
    }
    return title.Left(lo) + "...";
}

}  // namespace talvix::controls

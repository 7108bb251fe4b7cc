/*
 * Turns characters a reader would not see, or that reorder the text around them, into visible
 * codes, and can stop the result at a length limit.
 */
#include "HiddenChars.h"

#include <algorithm>

namespace chatkernel {

bool IsHiddenChar(wxUniChar c) {
    const wxUint32 v = c.GetValue();
    // Tab, carriage return and line feed lie below 0x20, so they count as hidden as well.
    return v < 0x20 || (v >= 0x7f && v <= 0x9f) || v == 0xad || v == 0x061c || v == 0x180e ||
           (v >= 0x200b && v <= 0x200f) || (v >= 0x2028 && v <= 0x202e) || (v >= 0x2060 && v <= 0x2069) ||
           v == 0xfeff || (v >= 0xfff9 && v <= 0xfffb);
}

wxString ShowHiddenChars(const wxString& text, size_t limit, bool* cut) {
    wxString shown;
    shown.reserve(std::min(text.length(), limit == wxString::npos ? text.length() : limit));
    if (cut) *cut = false;
    // The limit counts what is shown: a code is 8 characters for one in the text.
    for (wxUniChar c : text) {
        const wxString part = IsHiddenChar(c) ? wxString::Format("<U+%04X>", static_cast<unsigned>(c.GetValue()))
                                              : wxString(c);
        // With limit 10, "abc" followed by U+202E would need 3 + 8 = 11 characters, so the result
        // stays "abc". The loop ends there, even if a later character would still fit.
        if (limit != wxString::npos && shown.length() + part.length() > limit) {
            if (cut) *cut = true;
            break;
        }
        shown += part;
    }
    return shown;
}

}  // namespace chatkernel

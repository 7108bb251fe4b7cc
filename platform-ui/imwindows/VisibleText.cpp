#include "VisibleText.h"

namespace {
bool IsHidden(wxUniChar c) {
    const wxUint32 v = c.GetValue();
    return v < 0x20 || (v >= 0x7f && v <= 0x9f) || v == 0xad || v == 0x061c || v == 0x180e ||
           (v >= 0x200b && v <= 0x200f) || (v >= 0x2028 && v <= 0x202e) || (v >= 0x2060 && v <= 0x2069) ||
           v == 0xfeff || (v >= 0xfff9 && v <= 0xfffb);
}
}  // namespace

wxString VisibleText(const wxString& text) {
    wxString shown;
    shown.reserve(text.length());
    for (wxUniChar c : text) {
        if (IsHidden(c))
            shown += wxString::Format("<U+%04X>", static_cast<unsigned>(c.GetValue()));
        else
            shown += c;
    }
    return shown;
}

wxString WrapAnywhere(const wxWindow& window, const wxString& text, int width) {
    if (text.empty() || width <= 0) return text;
    // Characters measured one by one (linear, a long name costs no more than
    // its length); what kerning would save is left as a margin.
    wxString wrapped;
    int line = 0;
    for (wxUniChar c : text) {
        const int w = window.GetTextExtent(wxString(c)).x;
        if (line > 0 && line + w > width) {
            wrapped += '\n';
            line = 0;
        }
        wrapped += c;
        line += w;
    }
    return wrapped;
}

#include "VisibleText.h"

#include "HiddenChars.h"

wxString VisibleText(const wxString& text) {
    return chatkernel::ShowHiddenChars(text);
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

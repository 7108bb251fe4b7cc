#include "DaxMessageBox.h"

#include "DaxMessageBoxFrame.h"

void DaxMessageBox(wxWindow* parent, const wxString& message, const wxString& caption, DaxMessageBox_Style style,
                   DaxMessageBox_Icon icon) {
    // A top-level window: the toolkit owns it from here on, and it destroys itself.
    auto* frame = new DaxMessageBoxFrame(parent, message, caption, style, icon);
    frame->ShowModeless();
}

void DaxMessageBox(const wxString& message, const wxString& caption, DaxMessageBox_Style style,
                   DaxMessageBox_Icon icon) {
    DaxMessageBox(nullptr, message, caption, style, icon);
}

/*
 * Clones the tab art and answers a tab-list request with a queued event; -1 tells the caller that
 * no page was picked.
 */
#include "DaxAuiBitmapTabArt.h"

#include "AuiBookEvents.h"

wxAuiTabArt* DaxAuiBitmapTabArt::Clone() {
    auto* art = new DaxAuiBitmapTabArt;
    art->Copy(*this);
    return art;
}

int DaxAuiBitmapTabArt::ShowDropDown(wxWindow* wnd, const wxAuiNotebookPageArray&, int) {
    if (wnd) {
        wxCommandEvent event(wxAUI_MENU_COMMAND, 0);
        event.SetEventObject(wnd);
        wxPostEvent(wnd, event);
    }
    return -1;
}

#pragma once
// The work area's tab art.
#include "qBitmapAuiTabArt.h"

/// The talk-tab skin; the tab-list button asks the notebook's owner for its
/// menu (wxAUI_MENU_COMMAND, id 0) instead of showing one itself.
class DaxAuiBitmapTabArt : public qBitmapAuiTabArt {
public:
    DaxAuiBitmapTabArt() : qBitmapAuiTabArt(DAXAUITAB_TALK) {}
    wxAuiTabArt* Clone() override;
    int ShowDropDown(wxWindow* wnd, const wxAuiNotebookPageArray& items, int activeIdx) override;
};

/*
 * Creates the dialog first and colours it afterwards, whether it is built in one step or two.
 */
#include "DaxDialogBase.h"

#include "DaxSkinResource.h"

DaxDialogBase::DaxDialogBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name) {
    DaxDialogBase::Create(parent, id, title, pos, size, style, name);
}

bool DaxDialogBase::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                          const wxSize& size, long style, const wxString& name) {
    // A failed creation returns before the colour is set, as there is no window to paint.
    if (!wxDialog::Create(parent, id, title, pos, size, style, name)) return false;
    SetBackgroundColour(DaxSkinResource::GetInstance()->GetColour("color_win_bk"));
    return true;
}

/*
 * Gives a panel the skin's window colour at creation, whichever way it is created.
 */
#include "DaxPanelBase.h"

#include "DaxSkinResource.h"

DaxPanelBase::DaxPanelBase(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name) {
    // Named in full, because a virtual call from a constructor does not reach derived overrides.
    DaxPanelBase::Create(parent, id, pos, size, style, name);
}

bool DaxPanelBase::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                          const wxString& name) {
    if (!wxPanel::Create(parent, id, pos, size, style, name)) return false;
    SetBackgroundColour(DaxSkinResource::GetInstance()->GetColour("color_win_bk"));
    return true;
}

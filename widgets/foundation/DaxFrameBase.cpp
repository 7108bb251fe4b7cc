/*
 * Turns frame creation into create-then-colour, shared by the full constructor and a later call to
 * Create.
 */
#include "DaxFrameBase.h"

#include "DaxSkinResource.h"

DaxFrameBase::DaxFrameBase(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name) {
    DaxFrameBase::Create(parent, id, title, pos, size, style, name);
}

bool DaxFrameBase::Create(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                          const wxSize& size, long style, const wxString& name) {
    // The colour needs an existing window, so a failed creation is reported before the skin is
    // asked.
    if (!wxFrame::Create(parent, id, title, pos, size, style, name)) return false;
    SetBackgroundColour(DaxSkinResource::GetInstance()->GetColour("color_win_bk"));
    return true;
}

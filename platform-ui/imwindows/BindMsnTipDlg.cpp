/*
 * Builds a dialog with one message above an OK button and fits its size to them; the standard
 * wxID_OK handling of wxDialog ends it.
 */
#include "BindMsnTipDlg.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

BindMsnTipDlg::BindMsnTipDlg(wxWindow* parent, int id, const wxString& title, const wxPoint& pos)
    : wxDialog(parent, id, title, pos) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, _("No account of another messenger is bound yet.")), 0, wxALL, 12);
    sizer->Add(CreateButtonSizer(wxOK), 0, wxALL | wxALIGN_RIGHT, 8);
    SetSizerAndFit(sizer);
}

#include "DaxAboutDlg.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

DaxAboutDlg::DaxAboutDlg(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                         long style)
    : wxDialog(parent, id, title, pos, size, style) {
    // Seam: the skinned About content.
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Talvix"), 0, wxALL | wxALIGN_CENTER, 20);
    SetSizer(sizer);
}

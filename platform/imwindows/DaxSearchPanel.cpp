/*
 * Shows a search box that OnSize keeps as large as the panel; the mode and skin name are only
 * stored here.
 */
#include "DaxSearchPanel.h"

#include <wx/textctrl.h>

wxDEFINE_EVENT(daxEVT_SEARCH_BEGIN, wxCommandEvent);

DaxSearchPanel::DaxSearchPanel(wxWindow* parent, int id, int mode)
    : wxPanel(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), m_mode(mode) {
    m_text = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxPoint(0, 0), wxDefaultSize, wxBORDER_SIMPLE);
    m_text->SetHint(_("Search"));
    Bind(wxEVT_SIZE, &DaxSearchPanel::OnSize, this);
}

void DaxSearchPanel::SetWindowSkin(const wxString& name) {
    m_skin = name;
}

void DaxSearchPanel::OnSize(wxSizeEvent& event) {
    m_text->SetSize(GetClientSize());
    // Lets other handlers of the size event run too.
    event.Skip();
}

#include "DaxFrmMain.h"

#include "OrgTabPanel.h"

wxIMPLEMENT_DYNAMIC_CLASS(DaxFrmMain, wxPanel);

DaxFrmMain::DaxFrmMain() = default;

DaxFrmMain::DaxFrmMain(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {
    // Stand-in for the tabs until the main panel builds its own: the
    // contacts area, whose organisation page tells the main window when
    // the signed-in organisation is loaded.
    auto* contacts = new OrgTabPanel(this, wxID_ANY);
    Bind(wxEVT_SIZE, [this, contacts](wxSizeEvent& event) {
        contacts->SetSize(GetClientSize());
        event.Skip();
    });
}

void DaxFrmMain::OnMove(wxMoveEvent& event) {
    // Seam: the search box's suggestions close here once the search box exists.
    event.Skip();
}

void DaxFrmMain::SetDefaultStatus() {
    // Seam: the own status display.
}

void DaxFrmMain::ShowDefaultWindow() {
    // Seam: the default tab.
}

int DaxFrmMain::IsCallCenterConfig() {
    // Seam: the call-centre configuration of the soft phone.
    return 0;
}

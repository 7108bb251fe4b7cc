#include "DaxFrmMain.h"

wxIMPLEMENT_DYNAMIC_CLASS(DaxFrmMain, wxPanel);

DaxFrmMain::DaxFrmMain() = default;

DaxFrmMain::DaxFrmMain(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {}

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

#include "DAXLoginDlg.h"

wxIMPLEMENT_DYNAMIC_CLASS(DAXLoginDlg, wxPanel);

DAXLoginDlg::DAXLoginDlg() = default;

DAXLoginDlg::DAXLoginDlg(wxWindow* parent, int id, const wxString& name, const wxPoint& pos, const wxSize& size,
                         long style)
    : wxPanel(parent, id, pos, size, style, name) {}

void DAXLoginDlg::LayoutControls(const wxPoint& origin) {
    // Seam: the fields are placed here once they exist.
    m_origin = origin;
}

bool DAXLoginDlg::DoLogin(bool /*interactive*/, bool /*fresh*/) {
    // Seam: the sign-in request.
    return false;
}

#include "DaxMainWorkPanel.h"

DaxMainWorkPanel::DaxMainWorkPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style)
    : wxPanel(parent, id, pos, size, style) {}

int DaxMainWorkPanel::OpenUrl(const wxString&, const wxString&) {
    // Seam: the work-area notebook is built with the work-area panels.
    return 0;
}

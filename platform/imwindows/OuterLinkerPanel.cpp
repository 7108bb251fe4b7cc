/*
 * A white, borderless page that counts the requests to load its links.
 */
#include "OuterLinkerPanel.h"

OuterLinkerPanel::OuterLinkerPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxBORDER_NONE) {
    SetBackgroundColour(*wxWHITE);
}

void OuterLinkerPanel::LoadOuterLinker() {
    ++m_loads;
}

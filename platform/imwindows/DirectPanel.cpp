/*
 * A white, borderless page that counts how often loading is asked for.
 */
#include "DirectPanel.h"

DirectPanel::DirectPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxBORDER_NONE) {
    SetBackgroundColour(*wxWHITE);
}

void DirectPanel::LoadDirects() {
    ++m_loads;
}

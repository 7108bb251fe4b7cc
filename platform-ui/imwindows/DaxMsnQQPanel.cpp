/*
 * Provides a white, borderless page and counts the calls of ShowMsn.
 */
#include "DaxMsnQQPanel.h"

DaxMsnQQPanel::DaxMsnQQPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxBORDER_NONE) {
    SetBackgroundColour(*wxWHITE);
}

void DaxMsnQQPanel::ShowMsn() {
    ++m_shows;
}

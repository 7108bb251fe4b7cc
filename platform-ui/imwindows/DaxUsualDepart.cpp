// The usual-departments tree of the contacts tabs.
#include "DaxUsualDepart.h"

DaxUsualDepart::DaxUsualDepart(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : dax::wxTreeListCtrl(parent, id, pos, size, style) {}

void DaxUsualDepart::OnInitData() {
    // Each check lets a repeated call add nothing twice.
    if (GetColumnCount() == 0) AddColumn("", 400);
    if (!GetRootItem().IsOk()) AddRoot("");
}

void DaxUsualDepart::LoadUsualDepart() {
    ++m_loads;
    // The root is kept, so OnInitData need not run again; without a root only the count rises.
    if (GetRootItem().IsOk()) DeleteChildren(GetRootItem());
}

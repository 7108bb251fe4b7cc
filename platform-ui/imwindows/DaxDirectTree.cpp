// The directory tree of the contacts tabs.
#include "DaxDirectTree.h"

DaxDirectTree::DaxDirectTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : dax::wxTreeListCtrl(parent, id, pos, size, style) {}

void DaxDirectTree::OnInitData() {
    // Both checks let this run again without adding a second column or root.
    if (GetColumnCount() == 0) AddColumn("", 400);
    if (!GetRootItem().IsOk()) AddRoot("");
}

void DaxDirectTree::LoadDirects() {
    ++m_loads;
    // The root stays; before OnInitData there is none to empty.
    if (GetRootItem().IsOk()) DeleteChildren(GetRootItem());
}

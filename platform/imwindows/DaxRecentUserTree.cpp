// The recent-contacts tree of the contacts tabs.
#include "DaxRecentUserTree.h"

DaxRecentUserTree::DaxRecentUserTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : dax::wxTreeListCtrl(parent, id, pos, size, style) {}

void DaxRecentUserTree::OnInitData() {
    if (GetColumnCount() == 0) AddColumn("", 400);
    if (!GetRootItem().IsOk()) AddRoot("");
}

void DaxRecentUserTree::LoadRecent() {
    ++m_loads;
    if (GetRootItem().IsOk()) DeleteChildren(GetRootItem());
}

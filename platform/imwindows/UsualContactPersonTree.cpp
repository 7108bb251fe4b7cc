// The usual-contacts tree of the contacts tabs.
#include "UsualContactPersonTree.h"

UsualContactPersonTree::UsualContactPersonTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : dax::wxTreeListCtrl(parent, id, pos, size, style) {}

void UsualContactPersonTree::OnInitData() {
    // Both checks make a repeated call harmless: no second column or root is added.
    if (GetColumnCount() == 0) AddColumn("", 400);
    if (!GetRootItem().IsOk()) AddRoot("");
}

void UsualContactPersonTree::LoadGroup(int) {
    ++m_loads;
    // Only the rows under the root go, so the tree stays usable without another OnInitData; the
    // group number is not used.
    if (GetRootItem().IsOk()) DeleteChildren(GetRootItem());
}

// The recent-contacts tree of the contacts tabs.
#include "DaxRecentUserTree.h"

#include "DaxRecordManager.h"
#include "DaxUserSimpleInfo.h"

namespace {
const int kRecentPeople = 30;
}

DaxRecentUserTree::DaxRecentUserTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : dax::wxTreeListCtrl(parent, id, pos, size, style) {}

void DaxRecentUserTree::OnInitData() {
    // Column and root are added only when absent, so LoadRecent can call this on every load.
    if (GetColumnCount() == 0) AddColumn("", 400);
    if (!GetRootItem().IsOk()) AddRoot("");
}

void DaxRecentUserTree::LoadRecent() {
    ++m_loads;
    OnInitData();
    DeleteChildren(GetRootItem());
    // Cleared along with the tree's items: entry i of m_jids is the address of the i-th item.
    m_jids.clear();
    for (const wxString& jid : DaxRecordManager::GetInstance()->LoadRecentPeers(RECORD_CHAT, kRecentPeople)) {
        const DaxUserSimpleInfo info = GetUserSimpleInfo(jid);
        // A contact with no valid info or an empty nick is shown by address.
        AppendItem(GetRootItem(), info.IsValid() && !info.GetNick().empty() ? info.GetNick() : jid);
        m_jids.push_back(jid);
    }
}

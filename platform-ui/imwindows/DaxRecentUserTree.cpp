// The recent-contacts tree of the contacts tabs.
#include "DaxRecentUserTree.h"

#include "DaxRecordManager.h"
#include "PeopleTreeChats.h"
#include "DaxUserSimpleInfo.h"

namespace {
const int kRecentPeople = 30;
}

DaxRecentUserTree::DaxRecentUserTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : dax::wxTreeListCtrl(parent, id, pos, size, style) {
    OpenChatsFromTree(this);
}

void DaxRecentUserTree::OnInitData() {
    // LoadRecent calls this on every load; the two checks keep it from adding a second column or
    // root.
    if (GetColumnCount() == 0) AddColumn("", 400);
    if (!GetRootItem().IsOk()) AddRoot("");
}

void DaxRecentUserTree::LoadRecent() {
    ++m_loads;
    OnInitData();
    // Rows and m_jids are emptied together and refilled in one loop, so the same position in both
    // means the same person.
    DeleteChildren(GetRootItem());
    m_jids.clear();
    for (const wxString& jid : DaxRecordManager::GetInstance()->LoadRecentPeers(RECORD_CHAT, kRecentPeople)) {
        const DaxUserSimpleInfo info = GetUserSimpleInfo(jid);
        // The JID stands in as the name when the user is unknown or has no nick.
        const wxString name = info.IsValid() && !info.GetNick().empty() ? info.GetNick() : jid;
        AppendItem(GetRootItem(), name, -1, -1, new OrtTreeList::ItemData(true, jid, name));
        m_jids.push_back(jid);
    }
}

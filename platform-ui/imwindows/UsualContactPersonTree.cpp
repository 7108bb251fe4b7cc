// The usual-contacts tree of the contacts tabs.
#include "UsualContactPersonTree.h"

#include "DaxJabberEventCenter.h"
#include "PeopleTreeChats.h"
#include "RosterContacts.h"
#include "RosterPush.h"

UsualContactPersonTree::UsualContactPersonTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : dax::wxTreeListCtrl(parent, id, pos, size, style) {
    OpenChatsFromTree(this);
    DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_ROSTER_PUSH, "UsualContactPersonTree",
                                                  "jabEVT_JABBER_ROSTER_PUSH");
    Bind(jabEVT_JABBER_ROSTER_PUSH, &UsualContactPersonTree::OnRosterPush, this);
}

UsualContactPersonTree::~UsualContactPersonTree() { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

void UsualContactPersonTree::OnRosterPush(JabberEvent& event) {
    event.Skip();
    // After every handler of the push ran: the roster has taken the change by then.
    if (m_loads > 0) CallAfter([this] { LoadGroup(0); });
}

void UsualContactPersonTree::OnInitData() {
    if (GetColumnCount() == 0) AddColumn("", 400);
    if (!GetRootItem().IsOk()) AddRoot("");
}

void UsualContactPersonTree::LoadGroup(int) {
    ++m_loads;
    OnInitData();
    DeleteChildren(GetRootItem());
    m_jids.clear();
    RosterContacts* roster = RosterContacts::GetInstance();
    const std::vector<RosterContact> contacts = roster->GetContacts();
    for (const wxString& group : roster->GetGroups()) {
        const wxTreeItemId item = AppendItem(GetRootItem(), group);
        SetItemBold(item, true);
        for (const RosterContact& c : contacts) {
            if (c.groups.Index(group) == wxNOT_FOUND) continue;
            const wxString name = c.name.empty() ? c.jid : c.name;
            AppendItem(item, name, -1, -1, new OrtTreeList::ItemData(true, c.jid, name));
            m_jids.push_back(c.jid);
        }
        Expand(item);
    }
}

// The contact-group tree.
#include "DaxGroupTree.h"

#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "PanelEventTypes.h"
#include "QuitEventTypes.h"
#include "RosterContacts.h"

DaxGroupTree::DaxGroupTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                           const wxValidator& validator, const wxString& name)
    : OrtTreeList(parent, id, pos, size, style, validator, name) {
    m_showsOrganisation = false;
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    // The roster keeps its contacts' presence from the sign-in on, also
    // before this tree was made: the rows show that, not what the tree heard itself.
    centre->UnRegister(this, jabEVT_JABBER_PRESENCE);
    centre->Register(this, cltEVT_ROSTER_CHANGED, "DaxGroupTree", "cltEVT_ROSTER_CHANGED");
    Bind(cltEVT_ROSTER_CHANGED, &DaxGroupTree::OnRosterChanged, this);
    // A quit lists nothing more.
    centre->Register(this, cltEVT_TALVIX_CLOSED, "DaxGroupTree", "cltEVT_TALVIX_CLOSED");
    Bind(cltEVT_TALVIX_CLOSED, [this](wxCommandEvent& event) {
        event.Skip();
        m_slices.Stop();
    });
}

DaxGroupTree::~DaxGroupTree() { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

void DaxGroupTree::OnInitData() {
    m_slices.Stop();
    m_listed = false;
    LayoutColumn();
    ClearTree();
    m_groupRows.clear();
}

void DaxGroupTree::LoadGroup() {
    const bool refresh = m_loads++ > 0;
    if (!m_serverName.empty()) return;  // a branch server's roster is not ours to ask
    RosterContacts* roster = RosterContacts::GetInstance();
    if (roster->IsLoaded()) Rebuild();
    // The answer replaces the roster, and the tree lists it then.
    if ((refresh || !roster->IsLoaded()) && !roster->IsRequesting() && DaxJabberJob::GetInstance()->IsConnected())
        roster->Request();
}

void DaxGroupTree::OnRosterChanged(JabberEvent& event) {
    event.Skip();
    const auto* changes = static_cast<const RosterChanges*>(event.GetData());
    if (m_loads == 0 || !m_serverName.empty() || !changes) return;
    if (changes->whole) {
        Rebuild();
        return;
    }
    FollowRosterChanges(
        *this, *changes, m_slices, [this](const wxString& jid) { return RowsOfPerson(jid); },
        [this](const wxString& jid) { RemoveContactRows(jid); },
        [this](const RosterContact& contact) { AddContactRows(contact); });
}

void DaxGroupTree::Rebuild() {
    OnInitData();
    m_slices.Start();
}

void DaxGroupTree::Listed() {
    if (RosterContacts::GetInstance()->Contacts().size() <= RosterContacts::kOpenGroupsUpTo)
        for (const auto& group : m_groupRows) Expand(group.second);
    m_listed = true;
}

wxTreeItemId DaxGroupTree::GroupRow(const wxString& group) {
    auto [at, added] = m_groupRows.try_emplace(group);
    if (!added) return at->second;
    // In name order among the groups listed.
    const wxTreeItemId root = GetRootItem();
    auto* data = new ItemData(false, group);
    at->second = at == m_groupRows.begin() ? InsertItem(root, size_t(0), group, -1, -1, data)
                                           : InsertItem(root, std::prev(at)->second, group, -1, -1, data);
    SetItemBold(at->second, true);
    return at->second;
}

void DaxGroupTree::AddContactRows(const RosterContact& contact) {
    const wxString name = contact.name.empty() ? contact.jid : contact.name;
    const int shown = RosterContacts::GetInstance()->GetPresence(contact.jid);
    // The tree keeps the rows of each person: none are kept here as well.
    auto add = [&](const wxTreeItemId& parent) {
        const wxTreeItemId row = AppendPerson(parent, name, contact.jid);
        if (row.IsOk() && GetItemImage(row) != shown) SetItemImage(row, shown);
    };
    if (m_mode == 1) {
        add(GetRootItem());
        return;
    }
    // A group made by a change opens as those of a listing do (a listing opens them at its end).
    const bool open = m_listed && RosterContacts::GetInstance()->Contacts().size() <= RosterContacts::kOpenGroupsUpTo;
    for (const wxString& group : contact.groups) {
        const bool made = !m_groupRows.count(group);
        const wxTreeItemId groupRow = GroupRow(group);
        add(groupRow);
        if (made && open) Expand(groupRow);
    }
}

void DaxGroupTree::RemoveContactRows(const wxString& jid) {
    std::vector<wxTreeItemId> parents;
    for (const wxTreeItemId& row : RowsOfPerson(jid)) parents.push_back(GetItemParent(row));
    if (parents.empty()) return;
    RemovePerson(jid);
    for (const wxTreeItemId& parent : parents) {
        if (!parent.IsOk() || parent == GetRootItem() || GetChildrenCount(parent, false) != 0) continue;
        const auto* data = static_cast<const ItemData*>(GetItemData(parent));
        auto group = data ? m_groupRows.find(data->Id()) : m_groupRows.end();
        if (group != m_groupRows.end() && group->second == parent) m_groupRows.erase(group);
        Delete(parent);
    }
}

std::vector<wxTreeItemId> DaxGroupTree::FindContactRows(const wxString& jid) const {
    return RowsOfPerson(jid);
}

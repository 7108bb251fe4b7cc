// The usual-contacts tree of the contacts tabs.
#include "UsualContactPersonTree.h"

#include "DaxJabberEventCenter.h"
#include "PeopleTreeChats.h"
#include "PresenceImages.h"
#include "QuitEventTypes.h"
#include "RosterContacts.h"

// Registers with the event centre for roster changes and the quit, then binds the handlers. No
// rows are made here: the first LoadGroup lists the roster.
UsualContactPersonTree::UsualContactPersonTree(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : dax::wxTreeListCtrl(parent, id, pos, size, style) {
    OpenChatsFromTree(this);
    AssignImageList(MakePresenceImages());
    DaxJabberEventCenter::GetInstance()->Register(this, cltEVT_ROSTER_CHANGED, "UsualContactPersonTree",
                                                  "cltEVT_ROSTER_CHANGED");
    Bind(cltEVT_ROSTER_CHANGED, &UsualContactPersonTree::OnRosterChanged, this);
    // A quit lists nothing more.
    DaxJabberEventCenter::GetInstance()->Register(this, cltEVT_TALVIX_CLOSED, "UsualContactPersonTree",
                                                  "cltEVT_TALVIX_CLOSED");
    Bind(cltEVT_TALVIX_CLOSED, [this](wxCommandEvent& event) {
        event.Skip();
        m_slices.Stop();
    });
}

// Ends the constructor's registrations, so that no roster event is sent to a tree that is gone.
UsualContactPersonTree::~UsualContactPersonTree() { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }

// A change of the whole roster lists everything anew; smaller changes go to FollowRosterChanges,
// which finds, removes and adds a contact's rows through the three callbacks.
void UsualContactPersonTree::OnRosterChanged(JabberEvent& event) {
    event.Skip();
    const auto* changes = static_cast<const RosterChanges*>(event.GetData());
    if (m_loads == 0 || !changes) return;  // not listed yet: the first listing reads the roster
    if (changes->whole) {
        Rebuild();
        return;
    }
    FollowRosterChanges(
        *this, *changes, m_slices, [this](const wxString& jid) { return FindContactRows(jid); },
        [this](const wxString& jid) { RemoveContactRows(jid); },
        [this](const RosterContact& contact) { AddContactRows(contact); });
}

// Rebuild calls this each time, so the column and the root are made only when absent.
void UsualContactPersonTree::OnInitData() {
    if (GetColumnCount() == 0) AddColumn("", 400);
    if (!GetRootItem().IsOk()) AddRoot("");
}

void UsualContactPersonTree::LoadGroup(int) {
    // Once listed, the tree follows the roster's changes: showing the tab again lists nothing anew.
    if (m_loads++ == 0) Rebuild();
}

// Deleting the rows makes the ids in both indexes stale, so these are emptied before the slices
// start adding rows again.
void UsualContactPersonTree::Rebuild() {
    OnInitData();
    DeleteChildren(GetRootItem());
    m_groupRows.clear();
    m_contactRows.Clear();
    m_listed = false;
    // Groups in name order (GroupRow), each with its contacts in JID order (the slices' order).
    m_slices.Start();
}

// Gives the group's row, making it when the name is new. The map's order sets the place: with "A"
// and "C" listed, a new "B" finds "A" before it and goes in right after; a name that sorts first
// goes to index 0.
wxTreeItemId UsualContactPersonTree::GroupRow(const wxString& group) {
    auto [at, added] = m_groupRows.try_emplace(group);
    if (!added) return at->second;
    // In name order among the groups listed.
    const wxTreeItemId before = at == m_groupRows.begin() ? wxTreeItemId() : std::prev(at)->second;
    at->second = before.IsOk() ? InsertItem(GetRootItem(), before, group) : InsertItem(GetRootItem(), size_t(0), group);
    SetItemBold(at->second, true);
    return at->second;
}

// Adds one row per group the contact is in, so a contact in two groups has two rows under the same
// JID. An empty name falls back to the JID. The presence value serves directly as the image index,
// so the order of the presence images must match it.
void UsualContactPersonTree::AddContactRows(const RosterContact& contact) {
    const wxString name = contact.name.empty() ? contact.jid : contact.name;
    const int shown = RosterContacts::GetInstance()->GetPresence(contact.jid);
    for (const wxString& group : contact.groups) {
        // Asked before GroupRow, which enters the name in the map. Just a new group in a small
        // enough roster is expanded, so one the user has closed stays closed when another contact
        // joins it.
        const bool added = !m_groupRows.count(group);
        const wxTreeItemId groupRow = GroupRow(group);
        // The row's text is the name: its data keeps only the JID.
        m_contactRows.Add(contact.jid, AppendItem(groupRow, name, shown, -1, new OrtTreeList::ItemData(true, contact.jid)));
        if (added && RosterContacts::GetInstance()->Contacts().size() <= RosterContacts::kOpenGroupsUpTo)
            Expand(groupRow);
    }
}

// Also removes a group left without rows, together with its map entry; otherwise GroupRow would
// hand out the id of a deleted row.
void UsualContactPersonTree::RemoveContactRows(const wxString& jid) {
    const std::vector<wxTreeItemId> gone = m_contactRows.Take(jid);
    for (const wxTreeItemId& row : gone) {
        // Read before the deletion, after which the row's id can no longer be asked for its
        // parent.
        const wxTreeItemId groupRow = GetItemParent(row);
        Delete(row);
        if (!groupRow.IsOk() || GetChildrenCount(groupRow, false) != 0) continue;
        auto group = m_groupRows.find(GetItemText(groupRow));  // a group row's text is the group's name
        if (group != m_groupRows.end() && group->second == groupRow) m_groupRows.erase(group);
        Delete(groupRow);
    }
}

std::vector<wxTreeItemId> UsualContactPersonTree::FindContactRows(const wxString& jid) const {
    return m_contactRows.Find(jid);
}

// Walks the rows in display order, so a contact in two groups appears twice. Before the root
// exists the list is empty.
std::vector<wxString> UsualContactPersonTree::GetListedJids() const {
    std::vector<wxString> jids;
    const wxTreeItemId root = GetRootItem();
    if (!root.IsOk()) return jids;
    wxTreeItemIdValue groups;
    for (wxTreeItemId g = GetFirstChild(root, groups); g.IsOk(); g = GetNextChild(root, groups)) {
        wxTreeItemIdValue people;
        for (wxTreeItemId p = GetFirstChild(g, people); p.IsOk(); p = GetNextChild(g, people))
            if (const auto* data = dynamic_cast<const OrtTreeList::ItemData*>(GetItemData(p))) jids.push_back(data->Id());
    }
    return jids;
}

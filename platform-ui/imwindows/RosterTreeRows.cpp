// The contact rows of a tree that lists the roster.
#include "RosterTreeRows.h"

#include "RosterContacts.h"

void FollowRosterChanges(dax::wxTreeListCtrl& tree, const RosterChanges& changes, const ContactRows& rows,
                         const std::function<void(const wxString& jid)>& remove,
                         const std::function<void(const RosterContact& contact)>& add) {
    RosterContacts* roster = RosterContacts::GetInstance();
    for (const wxString& jid : changes.contacts) {
        remove(jid);
        if (const RosterContact* contact = roster->Find(jid)) add(*contact);
    }
    for (const wxString& jid : changes.presences) {
        auto contactRows = rows.find(jid);
        if (contactRows == rows.end()) continue;
        const int shown = roster->GetPresence(jid);
        for (const wxTreeItemId& row : contactRows->second)
            if (tree.GetItemImage(row) != shown) tree.SetItemImage(row, shown);
    }
}

std::vector<wxTreeItemId> FindContactRows(const ContactRows& rows, const wxString& jid) {
    auto found = rows.find(jid);
    return found == rows.end() ? std::vector<wxTreeItemId>() : found->second;
}

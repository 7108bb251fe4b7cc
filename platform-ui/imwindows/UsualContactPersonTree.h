#pragma once
// The usual-contacts tree of the contacts tabs.
#include <map>
#include <vector>

#include "OrtTreeList.h"
#include "RosterTreeRows.h"

class JabberEvent;

/// The usual-contacts tree of the contacts tabs: the roster's contacts by
/// group, each row showing the contact's presence. The roster is listed in
/// slices; what changes meanwhile follows contact by contact, as it does
/// once listed.
class UsualContactPersonTree : public dax::wxTreeListCtrl {
public:
    UsualContactPersonTree(wxWindow* parent, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
                           const wxSize& size = wxDefaultSize, long style = kPeopleTreeStyle);
    ~UsualContactPersonTree() override;

    /// Prepares columns and the hidden root.
    void OnInitData();
    /// Lists the roster's contacts by group (the tab is shown); the first
    /// listing only, as the tree follows the roster from then on.
    void LoadGroup(int which);
    int GetLoadCount() const { return m_loads; }
    /// Whether the roster is listed whole (the last slice of the latest listing done).
    bool IsListed() const { return m_listed; }
    /// Whether a listing's slices are still to come.
    bool IsListing() const { return m_slices.IsListing(); }
    /// The JIDs listed, in tree order.
    std::vector<wxString> GetListedJids() const;
    /// The rows of a contact (bare JID, lower case).
    std::vector<wxTreeItemId> FindContactRows(const wxString& jid) const;

private:
    void OnRosterChanged(JabberEvent& event);
    /// Lists the whole roster, in slices.
    void Rebuild();
    /// Takes away a contact's rows, and a group's row with its last contact.
    void RemoveContactRows(const wxString& jid);
    /// Adds the rows of a roster contact, under each of its groups.
    void AddContactRows(const struct RosterContact& contact);
    wxTreeItemId GroupRow(const wxString& group);

    int m_loads = 0;
    std::map<wxString, wxTreeItemId> m_groupRows;
    ContactRows m_contactRows;
    bool m_listed = false;
    RosterSlices m_slices{[this](const RosterContact& contact) { AddContactRows(contact); },
                          [this] { m_listed = true; }};
};

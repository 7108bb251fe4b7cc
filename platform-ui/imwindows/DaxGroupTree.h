#pragma once
// The contact-group tree: the signed-in user's roster by group.
#include <map>
#include <vector>

#include "OrtTreeList.h"
#include "RosterTreeRows.h"

struct RosterContact;

/// Contact groups of the signed-in user's roster. Mode 0 shows each group
/// with its contacts; mode 1 shows the contacts in one list. Rows show the
/// presence the roster heard. The roster is listed in slices; what changes
/// meanwhile follows contact by contact, as it does once listed.
class DaxGroupTree : public OrtTreeList {
public:
    DaxGroupTree(wxWindow* parent, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize, long style = kPeopleTreeStyle,
                 const wxValidator& validator = wxDefaultValidator, const wxString& name = "treelistctrl");
    ~DaxGroupTree() override;

    int GetMode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }

    /// Prepares columns and an empty tree.
    void OnInitData();
    /// Lists the roster of the tree's server (the signed-in one only); a
    /// second call (the user's refresh) asks the server for the roster again.
    void LoadGroup();
    int GetLoadCount() const { return m_loads; }
    /// Whether the roster is listed whole (a listing asked for and its last slice done).
    bool IsListed() const { return m_listed; }
    /// Whether a listing's slices are still to come.
    bool IsListing() const { return m_slices.IsListing(); }
    /// The rows of a contact (bare JID, lower case).
    std::vector<wxTreeItemId> FindContactRows(const wxString& jid) const;

private:
    void OnRosterChanged(JabberEvent& event);
    /// Lists the whole roster, in slices.
    void Rebuild();
    /// The last slice is listed.
    void Listed();
    void AddContactRows(const RosterContact& contact);
    /// Takes away a contact's rows, and a group's row with its last contact.
    void RemoveContactRows(const wxString& jid);
    wxTreeItemId GroupRow(const wxString& group);

    int m_mode = 0;
    int m_loads = 0;
    bool m_listed = false;  // a listing has ended: changes follow one by one
    std::map<wxString, wxTreeItemId> m_groupRows;
    RosterSlices m_slices{[this](const RosterContact& contact) { AddContactRows(contact); }, [this] { Listed(); }};
};

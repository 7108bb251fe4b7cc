#pragma once
// The user picker: people of the organisation and of the contact groups.
#include <map>
#include <vector>

#include <wx/dialog.h>
#include <wx/treectrl.h>

#include "DaxPeopleStore.h"

/// A modal picker over the organisation tree of the local user store and
/// the roster's contact groups; several users, departments and groups may
/// be picked at once.
class DaxSelectUser : public wxDialog {
public:
    /// `flags` and `multiple` are the caller's wishes of what may be picked
    /// (every kind, several at once, here); `prompt` heads the tree.
    DaxSelectUser(wxWindow* parent, int flags, bool multiple, const wxString& title, wxWindowID id,
                  const wxString& prompt, const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = wxDEFAULT_DIALOG_STYLE);

    /// The picked users' JIDs, departments' ids and groups' names, in the order picked.
    wxArrayString GetSelectedUsers() const;
    wxArrayString GetSelectedDeparts() const;
    wxArrayString GetSelectedGroups() const;

    /// Adds a user, department or group to the selection (false: not in the tree).
    bool SelectUser(const wxString& jid);
    bool SelectDepart(const wxString& id);
    bool SelectGroup(const wxString& name);

private:
    enum class Kind { User, Depart, Group, Heading };
    class ItemData;

    void LoadOrganisation();
    void LoadGroups();
    void FillDepart(const wxTreeItemId& item);
    void OnExpanding(wxTreeEvent& event);
    void OnSelected(wxTreeEvent& event);
    void NotePicked(const wxTreeItemId& item);
    wxArrayString Selected(Kind kind) const;
    wxTreeItemId FindChild(const wxTreeItemId& parent, Kind kind, const wxString& value) const;
    wxTreeItemId FindDepartItem(const wxString& id);

    wxTreeCtrl* m_tree = nullptr;
    wxTreeItemId m_orgRoot;
    wxTreeItemId m_groupRoot;
    std::vector<OrgDepartRecord> m_departs;
    std::map<wxString, std::vector<OrgUserRecord>> m_usersByDepart;
    std::map<wxString, wxString> m_departOfUser;
    std::vector<wxTreeItemId> m_pickOrder;
};

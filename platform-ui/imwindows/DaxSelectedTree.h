#pragma once
// A list of chosen users on the people tree.
#include <vector>

#include <wx/arrstr.h>

#include "OrtTreeList.h"

class DaxUserSimpleInfo;

/// Users picked for something (a list the user keeps), one row each under the
/// hidden root; no organisation is loaded into it. The user removes rows with
/// the Delete key; every change is reported to the parent with
/// daxEVT_SELECTED_TREE_CHANGED.
class DaxSelectedTree : public OrtTreeList {
public:
    DaxSelectedTree(wxWindow* parent, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = kPeopleTreeStyle,
                    const wxValidator& validator = wxDefaultValidator, const wxString& name = "treelistctrl");

    /// Whether the bare JID (any case) has a row.
    bool TestIsIn(const wxString& jid) const;
    /// Adds a row for a user under `parent`; nothing when the user has one
    /// already (the existing row is answered). `data` is ignored (the row
    /// keeps the user's JID); `image` -1 shows the offline picture.
    virtual wxTreeItemId InsertUserItem(const wxTreeItemId& parent, const DaxUserSimpleInfo& user,
                                        wxTreeItemData* data = nullptr, int image = -1, bool sort = true);
    /// The JIDs listed, in row order (`kind` 0: every row).
    wxArrayString GetSelected(int kind) const;
    /// Removes the user's row; false when there is none.
    virtual bool RemoveUser(const wxString& jid);

protected:
    wxTreeItemId AddRow(const wxTreeItemId& parent, const wxString& jid, const wxString& label, int image);
    wxString JidOf(const wxTreeItemId& item) const;
    void NotifyChanged();
    void OnKeyDown(wxKeyEvent& event);

private:
    std::vector<std::pair<wxString, wxTreeItemId>> m_rows;  // lower-case bare JID, row
};

/// Sent (propagating) to the tree's parent when the user changed the list.
wxDECLARE_EVENT(daxEVT_SELECTED_TREE_CHANGED, wxCommandEvent);

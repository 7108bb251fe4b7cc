#pragma once
// The contact-group tree: the signed-in user's roster by group.
#include "OrtTreeList.h"

/// Contact groups of the signed-in user's roster. Mode 0 shows each group
/// with its contacts; mode 1 shows the contacts in one list.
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
    /// Asks for the roster of the tree's server (the signed-in one only).
    void LoadGroup();
    int GetLoadCount() const { return m_loads; }

private:
    void OnIq(JabberEvent& event);
    /// The roster changed on the server: a shown tree asks for it again.
    void OnRosterPush(JabberEvent& event);

    int m_mode = 0;
    int m_loads = 0;
    wxString m_requestId;
};

#pragma once
// The contact-group page: the group tree of each server and the server box.
#include <wx/panel.h>

class DaxGroupTree;
class JabberEvent;
class wxComboBox;

/// Shows the contact groups (mode 0) or the contact list (mode 1) of the
/// signed-in server, and of branch servers through the server box.
class GroupPanel : public wxPanel {
public:
    GroupPanel(wxWindow* parent, int mode, int id);
    ~GroupPanel() override;

    /// First filling, once, right after construction.
    void InitTree();
    DaxGroupTree* GetGroupTree() const { return m_tree; }
    wxComboBox* GetServerBox() const { return m_serverBox; }
    void Relayout();

private:
    DaxGroupTree* NewTree(const wxString& server, bool show);
    DaxGroupTree* TreeOfItem(int item) const;

    void OnSize(wxSizeEvent& event);
    void OnServersModify(JabberEvent& event);
    void OnServerChange(JabberEvent& event);
    void OnServerSelected(wxCommandEvent& event);
    void OnMyContactRefresh(wxCommandEvent& event);

    wxComboBox* m_serverBox = nullptr;
    DaxGroupTree* m_tree = nullptr;
    int m_mode;
};

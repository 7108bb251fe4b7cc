#pragma once
// The outer-link settings: the user's links, added, changed and removed.
#include <vector>

#include <wx/frame.h>

#include "OuterLinkerManager.h"

class wxListBox;
class wxStaticText;
class wxTextCtrl;

/// The one settings window of the outer links.
class OuterLinkerSettingFrm : public wxFrame {
public:
    static OuterLinkerSettingFrm* GetSetFrame();
    /// The open window, or null (never creates one).
    static OuterLinkerSettingFrm* Find();
    ~OuterLinkerSettingFrm() override;

    /// Shows the manager's links again (the edits not saved are dropped).
    void ShowLinks();
    /// Adds a link from the name and address fields; false (with the reason shown) when it is not a link.
    bool AddLink(const wxString& name, const wxString& address);
    bool RemoveLink(size_t index);
    /// Writes the links; false (with the reason shown) when they were not written.
    bool SaveLinks();
    const std::vector<OuterLink>& GetEdited() const { return m_links; }
    wxString GetStatusText() const;

private:
    OuterLinkerSettingFrm();
    void Refill();

    std::vector<OuterLink> m_links;
    wxListBox* m_list = nullptr;
    wxTextCtrl* m_name = nullptr;
    wxTextCtrl* m_address = nullptr;
    wxStaticText* m_status = nullptr;
};

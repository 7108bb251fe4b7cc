#pragma once
// The outer-links page of the main panel.
#include <wx/panel.h>

class wxListBox;

/// Lists the user's outer links; a double click opens one through the desktop.
class OuterLinkerPanel : public wxPanel {
public:
    OuterLinkerPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);
    /// Shows the loaded links again.
    void LoadOuterLinker();
    int GetLoadCount() const { return m_loads; }
    wxListBox* GetList() const { return m_list; }

private:
    int m_loads = 0;
    wxListBox* m_list = nullptr;
};

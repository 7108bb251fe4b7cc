#pragma once
// The outer-links page of the main panel.
#include <wx/panel.h>

/// Lists the deployment's external links; the list itself comes with its own work.
class OuterLinkerPanel : public wxPanel {
public:
    OuterLinkerPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);
    /// Reads the links again.
    void LoadOuterLinker();
    int GetLoadCount() const { return m_loads; }

private:
    int m_loads = 0;
};

#pragma once
// The directory page of the main panel.
#include <wx/panel.h>

/// The directory of the deployment; its content comes with its own work.
class DirectPanel : public wxPanel {
public:
    DirectPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);
    /// Reads the directory again.
    void LoadDirects();
    int GetLoadCount() const { return m_loads; }

private:
    int m_loads = 0;
};

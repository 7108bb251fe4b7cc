#pragma once
// The call-centre work panel beside the main column.
#include <wx/panel.h>

/// The work area of call-centre mode; its tabbed browser comes with the work-area panels.
class DaxMainWorkPanel : public wxPanel {
public:
    DaxMainWorkPanel(wxWindow* parent, int id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = 4);

    /// Opens `url` in a new page; 0 while the panel has no notebook.
    int OpenUrl(const wxString& url, const wxString& title);
};

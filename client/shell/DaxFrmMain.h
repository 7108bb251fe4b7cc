#pragma once
// The main panel: the page shown after sign-in.
#include <wx/panel.h>

/// The page of the main window shown once the organisation has loaded; its
/// content (status, tabs, search, notices) comes with the main panel's own work.
class DaxFrmMain : public wxPanel {
public:
    DaxFrmMain();
    DaxFrmMain(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style);

    /// Lets the event pass on and closes the search suggestions.
    void OnMove(wxMoveEvent& event);

    /// The own status shown before loading completes (own-status work).
    void SetDefaultStatus();
    /// The default page after sign-in (tabs work).
    void ShowDefaultWindow();
    /// 1 when the panel is configured for call-centre mode (soft-phone work).
    int IsCallCenterConfig();

private:
    wxDECLARE_DYNAMIC_CLASS(DaxFrmMain);
};

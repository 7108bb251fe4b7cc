#pragma once
// The client's icon in the tray.
#include <wx/taskbar.h>

class DaxTaskBarManager;

/// The tray icon: a click activates, the menu offers showing the main
/// window and quitting; both are forwarded by the manager to the main window.
class DaxTaskBarIcon : public wxTaskBarIcon {
public:
    explicit DaxTaskBarIcon(DaxTaskBarManager* manager);

protected:
    wxMenu* CreatePopupMenu() override;

private:
    void OnActivate(wxTaskBarIconEvent& event);
    void OnMenu(wxCommandEvent& event);

    DaxTaskBarManager* m_manager;
};

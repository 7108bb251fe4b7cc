#pragma once
// Settings of the IM core that shape the client's main window.
#include <wx/gdicmn.h>
#include <wx/string.h>

/// The smallest size of the main window.
wxSize GetMainFrmMinSize();
/// The user's role; 2 is the call-centre work mode. Kept for this process only.
int GetMyUserRole();
void SetMyUserRole(int role);
/// Whether call-centre mode (the work panel beside the main column) is on.
bool GetEnableCallCenter();
void SetEnableCallCenter(bool enable);
/// True when the main column stands on the right of the work panel.
bool GetMainOrgDirection();
/// The folder of the core's own pictures and animations (the install folder).
wxString GetLocalPath();
/// Windows-only distinction; false here, so the main window keeps its system menu.
bool GetWindowsVersionAfterXP();

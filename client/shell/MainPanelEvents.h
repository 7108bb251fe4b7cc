#pragma once
// Event types of the main client library that reach the main panel.
#include <wx/event.h>

#include "PanelEventTypes.h"  // talEVT_CALLCENTER_ENABLE_COME, talEVT_USERROLE_CHANGE (IM core)

/// The own head picture changed.
wxDECLARE_EVENT(talEVT_HEADBMP_ALTER, wxCommandEvent);
/// The client's chat rooms changed.
wxDECLARE_EVENT(talEVT_CLIENTCHATROOM_CHANGE, wxCommandEvent);
/// The unread-message counter is to be read again.
wxDECLARE_EVENT(talEVT_RESET_UNREAD_MSG, wxCommandEvent);
/// The offline-message counter is to be read again.
wxDECLARE_EVENT(talEVT_RESET_OFFLINE_MSG, wxCommandEvent);
/// The unread e-mail counter is to be read again.
wxDECLARE_EVENT(talEVT_RESET_UNREAD_EMAIL, wxCommandEvent);
/// The main window was hidden or shown.
wxDECLARE_EVENT(talEVT_HIDE_FRAME, wxCommandEvent);
wxDECLARE_EVENT(talEVT_SHOW_FRAME, wxCommandEvent);

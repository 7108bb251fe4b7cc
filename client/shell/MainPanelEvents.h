#pragma once
// Event types of the main client library that reach the main panel.
#include <wx/event.h>

#include "MsgUnreadManager.h"  // talEVT_RESET_UNREAD_MSG, _OFFLINE_MSG, _UNREAD_EMAIL (IM window library)
#include "PanelEventTypes.h"  // talEVT_CALLCENTER_ENABLE_COME, talEVT_USERROLE_CHANGE (IM core)

/// The own head picture changed.
wxDECLARE_EVENT(talEVT_HEADBMP_ALTER, wxCommandEvent);
/// The client's chat rooms changed.
wxDECLARE_EVENT(talEVT_CLIENTCHATROOM_CHANGE, wxCommandEvent);
/// The main window was hidden or shown.
wxDECLARE_EVENT(talEVT_HIDE_FRAME, wxCommandEvent);
wxDECLARE_EVENT(talEVT_SHOW_FRAME, wxCommandEvent);

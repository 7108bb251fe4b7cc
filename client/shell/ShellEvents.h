#pragma once
// The client shell's own event types (not exported).
#include <wx/event.h>

/// The keyboard hook saw the user active or idle; forwarded by the top frame.
wxDECLARE_EVENT(talEVT_USER_ACTIVITY, wxCommandEvent);
/// The update check found a newer version.
wxDECLARE_EVENT(talEVT_UPDATE_FOUND, wxCommandEvent);
/// The update check found nothing newer.
wxDECLARE_EVENT(talEVT_UPDATE_NONE, wxCommandEvent);

#pragma once
// Event types of the IM core that concern the client's main window and login page.
#include <wx/event.h>

/// A session's window was shown elsewhere; the string is the session id.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_SHOW_SESSION, wxCommandEvent);
/// The always-on-top setting changed; the integer 10 asks to bring the main window forward.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_MAINFRM_STAYONTOP_CHANGED, wxCommandEvent);
/// The core asks the login page to sign in.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_CLIENT_LOGIN, wxCommandEvent);

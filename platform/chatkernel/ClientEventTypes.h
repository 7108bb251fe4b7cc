#pragma once
// Event types of the IM core that concern the client's main window and login page.
#include <wx/event.h>

/// A session's window was shown elsewhere; the string is the session id.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_SHOW_SESSION, wxCommandEvent);
/// The always-on-top setting changed; the integer 10 asks to bring the main window forward.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_MAINFRM_STAYONTOP_CHANGED, wxCommandEvent);
/// The core asks the login page to sign in.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_CLIENT_LOGIN, wxCommandEvent);
/// The automation server asks the login page to prepare its sign-in (sent
/// synchronously): with the integer 1 the string is the account and the
/// client object a wxStringClientData with the password, which the page
/// takes over; otherwise the page uses its fields.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_ATL_LOGIN, wxCommandEvent);

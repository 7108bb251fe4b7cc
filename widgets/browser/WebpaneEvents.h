#pragma once
// What the work area's browser library reports to a page window.
#include <wx/event.h>

/// The page's title changed (the string).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, wxEVT_WEBPANE_TITLE, wxCommandEvent);
/// The page's address changed (the string).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, wxEVT_WEBPANE_ADDRESS, wxCommandEvent);
/// Back (int) and forward (extra long) became possible or not.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, wxEVT_WEBPANE_NAVSTATE, wxCommandEvent);

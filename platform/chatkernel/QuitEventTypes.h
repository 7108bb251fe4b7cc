#pragma once
// Event types of the IM core raised while the client shuts down.
#include <wx/event.h>

/// Sent synchronously to every listener when the client quits.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_TALVIX_CLOSED, wxCommandEvent);
/// Posted to the main window when the final release may begin.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_CMD_COLLECTGARBAGE, wxCommandEvent);
/// Sent synchronously after the close confirmation stored a choice (the remembered
/// answer, GetTalQuitConfim, may have changed).
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_TALCLOSETIP_CHANGED, wxCommandEvent);

#pragma once
// Notices the client sends to the windows of the shared controls library.
#include <wx/event.h>

/// Sent synchronously through the event centre (a command event, id 0) when
/// the client starts to quit; dialogs still open end themselves.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, cltEVT_TALVIX_CLOSED, wxCommandEvent);

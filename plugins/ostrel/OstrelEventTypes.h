#pragma once
// Event types of the customer-edition message plug-in.
#include <wx/event.h>

#include "JabberEvent.h"

/// A group chat's history page asks for the history window to refresh.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, talEVT_OSTREL_HISTORY_FRAME_SHOW, JabberEvent);

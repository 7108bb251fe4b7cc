#pragma once
// Event types of the main window's menu commands.
#include <wx/event.h>

/// The own contact groups are to be fetched again (integer 2: asked from the menu).
wxDECLARE_EVENT(cltEVT_MYCONTACT_REFRESH, wxCommandEvent);

#pragma once
// Event types of the organisation cache, created when the library loads.
#include <wx/event.h>

#include "JabberEvent.h"

/// A download reply with a chunk and a total arrived; no payload: the
/// receiver reads OrgDownload's total and progress fields.
wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_OFFLINEORG_COME, JabberEvent);

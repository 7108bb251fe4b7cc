#pragma once
// Posting a feature's event to the windows.
#include <wx/event.h>
#include <wx/string.h>

namespace plugincommon {

/// Sends an event of `type` (window id 0) with `text` as its string and
/// `clientData` as its client data through the IM core, mode 0: every
/// registered handler runs on this thread before the call returns. The
/// payload may live on the caller's stack; a handler that keeps it copies it.
void SendPluginEvent(wxEventType type, const wxString& text = wxEmptyString, void* clientData = nullptr);

/// Sends an event of `type` without payload through the IM core, mode 1:
/// from any thread, delivered later on the GUI thread.
void QueuePluginEvent(wxEventType type);

}  // namespace plugincommon

#pragma once
// The click of a file-transfer link, sent to the link's parent.
#include <wx/event.h>

class wxFileTransferLinkEvent : public wxCommandEvent {
public:
    wxFileTransferLinkEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}

private:
    wxDECLARE_DYNAMIC_CLASS_NO_COPY(wxFileTransferLinkEvent);
};

/// A left click on an enabled FileTransferLink. Bound as a command event,
/// since a queued copy is a plain wxCommandEvent.
wxDECLARE_EVENT(wxEVT_FILETRNSFER_LEFT_CLICK, wxCommandEvent);

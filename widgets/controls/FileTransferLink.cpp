/*
 * Shows a link whose colour and cursor follow the mouse and passes left clicks to the parent
 * window as file transfer link events. Its own m_enabled flag gates this: Enable sets the flag and
 * the matching look, and the mouse handlers read it.
 */
#include "FileTransferLink.h"

wxIMPLEMENT_DYNAMIC_CLASS(FileTransferLink, wxControl);

wxBEGIN_EVENT_TABLE(FileTransferLink, wxHyperLinkBase)
    EVT_ENTER_WINDOW(FileTransferLink::OnWindowEnter)
    EVT_LEAVE_WINDOW(FileTransferLink::OnWindowLeave)
    EVT_LEFT_DOWN(FileTransferLink::OnLinkActivate)
wxEND_EVENT_TABLE()

FileTransferLink::FileTransferLink(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                                   const wxSize& size)
    : wxHyperLinkBase(parent, id, label, pos, size, 0, "wxHyperLinkBase") {}

bool FileTransferLink::Enable(bool enable) {
    m_enabled = enable;
    if (enable) {
        SetForegroundColour(GetEnabledColour());
        SetHoverCursor(wxCursor(wxCURSOR_HAND));
    } else {
        SetForegroundColour(GetDisabledColour());
        SetHoverCursor(wxNullCursor);
    }
    Refresh();
    return true;
}

void FileTransferLink::OnWindowEnter(wxMouseEvent&) {
    if (m_enabled) {
        SetForegroundColour(GetHoverColour());
        SetCursor(wxCursor(wxCURSOR_HAND));
    } else {
        SetCursor(wxNullCursor);
    }
    Refresh();
}

void FileTransferLink::OnWindowLeave(wxMouseEvent&) {
    if (!m_enabled) return;
    SetForegroundColour(GetEnabledColour());
    SetCursor(wxNullCursor);
    Refresh();
}

void FileTransferLink::OnLinkActivate(wxMouseEvent& event) {
    // A disabled link swallows the press: no event is sent and, without Skip, the search for
    // handlers ends here.
    if (!m_enabled) return;
    if (wxWindow* parent = GetParent()) {
        wxFileTransferLinkEvent click(wxEVT_FILETRNSFER_LEFT_CLICK, GetId());
        click.SetEventObject(this);
        // Runs the parent's handler at once, before this press goes on to other handlers.
        parent->GetEventHandler()->ProcessEvent(click);
    }
    event.Skip();
}

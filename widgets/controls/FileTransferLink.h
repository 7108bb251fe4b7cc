#pragma once
// The clickable text of a file transfer: a hyperlink label that, while
// enabled, changes colour under the mouse and reports left clicks to its
// parent; disabled, it ignores the mouse (the native window stays enabled).
#include "wxFileTransferLinkEvent.h"
#include "wxHyperLinkBase.h"

class FileTransferLink : public wxHyperLinkBase {
public:
    FileTransferLink() = default;
    FileTransferLink(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

    /// Switches the link's look and mouse behaviour; always true.
    bool Enable(bool enable = true) override;
    bool IsLinkEnabled() const { return m_enabled; }

protected:
    void OnWindowEnter(wxMouseEvent& event);
    void OnWindowLeave(wxMouseEvent& event);
    void OnLinkActivate(wxMouseEvent& event);

private:
    bool m_enabled = true;

    wxDECLARE_DYNAMIC_CLASS(FileTransferLink);
    wxDECLARE_EVENT_TABLE();
};

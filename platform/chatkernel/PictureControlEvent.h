#pragma once
// The picture-fetch commands between chat clients, routed apart from messages.
#include <wx/event.h>

/// A chat body starting "msgctrl:getpic " or "msgctrl:picdata ": a peer
/// asks for a picture or sends a piece of one. It never becomes a message
/// (no sound, toaster, record or automation report).
class PictureControlEvent : public wxEvent {
public:
    PictureControlEvent(wxEventType type, const wxString& sender, const wxString& body)
        : wxEvent(0, type), m_sender(sender), m_body(body) {}
    /// The sender's full JID.
    const wxString& GetSender() const { return m_sender; }
    /// The whole body, prefix included.
    const wxString& GetBody() const { return m_body; }
    wxEvent* Clone() const override { return new PictureControlEvent(*this); }

private:
    wxString m_sender;
    wxString m_body;
};

wxDECLARE_EXPORTED_EVENT(WXEXPORT, jabEVT_JABBER_PICCTRL, PictureControlEvent);

namespace chatkernel {
/// Whether a chat body is one of the picture-fetch commands.
bool IsPictureControlBody(const wxString& body);
}  // namespace chatkernel

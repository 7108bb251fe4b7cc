#pragma once
// The window of a peer video call: the own camera and the peer's picture
// side by side, drawn by the softphone into two child windows, and
// "Hang up".
#include <wx/frame.h>
#include <wx/weakref.h>

class wxButton;

/// One video call window at a time; closing it hangs the call up.
class VideoCallFrame : public wxFrame {
public:
    /// Opens the window for a call with `peer` (a JID), replacing an open one.
    static VideoCallFrame* Open(const wxString& peer);
    /// The open window, or null.
    static VideoCallFrame* Current();

    const wxString& GetPeer() const { return m_peer; }
    /// The X ids of the two picture windows (0 when not on X11).
    int GetLocalWindowId() const;
    int GetRemoteWindowId() const;
    wxButton* GetHangUpButton() const { return m_hangUp; }

    /// Ends the call and closes the window.
    void HangUp();

private:
    explicit VideoCallFrame(const wxString& peer);
    void OnClose(wxCloseEvent& event);

    static wxWeakRef<VideoCallFrame> s_current;
    wxString m_peer;
    wxWindow* m_local = nullptr;
    wxWindow* m_remote = nullptr;
    wxButton* m_hangUp = nullptr;
    bool m_hungUp = false;
};

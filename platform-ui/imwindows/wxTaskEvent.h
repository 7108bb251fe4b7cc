#pragma once
// Activation of a tray icon, sent to the main window.
#include <wx/event.h>

/// A tray icon was activated: the main icon, or the flashing icon of a
/// waiting session (id and kind of that session).
class wxTaskEvent : public wxEvent {
public:
    explicit wxTaskEvent(wxEventType type = wxEVT_NULL, int id = 0);

    bool IsActivate() const { return m_activate; }
    void SetActivate(bool activate) { m_activate = activate; }
    /// True for the icon of a waiting session, false for the main icon.
    bool IsSession() const { return m_session; }
    void SetSession(bool session) { m_session = session; }
    const wxString& GetSessionId() const { return m_sessionId; }
    void SetSessionId(const wxString& id) { m_sessionId = id; }
    int GetSessionKind() const { return m_sessionKind; }
    void SetSessionKind(int kind) { m_sessionKind = kind; }

    wxEvent* Clone() const override { return new wxTaskEvent(*this); }

private:
    bool m_activate = false;
    bool m_session = false;
    wxString m_sessionId;
    int m_sessionKind = -1;
};

wxDECLARE_EXPORTED_EVENT(WXEXPORT, wxEVT_TASK_MSG, wxTaskEvent);

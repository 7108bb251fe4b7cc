#pragma once
// A choice from the tray icon's menu, sent to the main window.
#include <wx/event.h>

/// The tray menu asked to quit the client or to show its main window.
class wxTaskMenuEvent : public wxEvent {
public:
    explicit wxTaskMenuEvent(wxEventType type = wxEVT_NULL, int id = 0);

    bool IsQuit() const { return m_quit; }
    void SetQuit(bool quit) { m_quit = quit; }
    bool IsShow() const { return m_show; }
    void SetShow(bool show) { m_show = show; }

    wxEvent* Clone() const override { return new wxTaskMenuEvent(*this); }

private:
    bool m_quit = false;
    bool m_show = false;
};

wxDECLARE_EXPORTED_EVENT(WXEXPORT, wxEVT_TASK_MENU_MSG, wxTaskMenuEvent);

#pragma once
// A global hot key was pressed.
#include <wx/event.h>

/// Sent to the window attached to the hot-key monitor; carries the key's number.
class DaxHotKeyEvent : public wxEvent {
public:
    explicit DaxHotKeyEvent(wxEventType type = wxEVT_NULL, int number = 0);

    int GetHotKey() const { return m_number; }
    void SetHotKey(int number) { m_number = number; }

    wxEvent* Clone() const override { return new DaxHotKeyEvent(*this); }

private:
    int m_number;
};

wxDECLARE_EXPORTED_EVENT(WXEXPORT, wxEVT_HOTKEY_MSG, DaxHotKeyEvent);

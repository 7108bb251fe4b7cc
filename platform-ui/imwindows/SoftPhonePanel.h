#pragma once
// The small phone on the main panel's soft-phone page.
#include <wx/panel.h>
#include <wx/timer.h>

class bmPhoneControlCenter;
class wxButton;
class wxStaticText;
class wxTextCtrl;

/// Registration and call state, a dial field and the Call, Hang up and Hold
/// buttons of the phone control centre.
class SoftPhonePanel : public wxPanel {
public:
    SoftPhonePanel(wxWindow* parent, bmPhoneControlCenter* centre);

    /// Shows the state; enables what the state allows.
    void ShowState(bool registered, int callState);
    wxString GetStateText() const;
    wxTextCtrl* GetDialField() const { return m_dial; }
    wxButton* GetCallButton() const { return m_call; }
    wxButton* GetHangUpButton() const { return m_hangUp; }
    wxButton* GetHoldButton() const { return m_hold; }

private:
    void OnCall(wxCommandEvent& event);
    void OnHangUp(wxCommandEvent& event);
    void OnHold(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);

    bmPhoneControlCenter* m_centre;  // the process-wide centre
    wxStaticText* m_state = nullptr;
    wxTextCtrl* m_dial = nullptr;
    wxButton* m_call = nullptr;
    wxButton* m_hangUp = nullptr;
    wxButton* m_hold = nullptr;
    wxTimer m_timer;  // the call state changes without an event of its own
};

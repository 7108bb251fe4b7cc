#pragma once
// The organisation-download wait dialog: one Cancel button that becomes
// Close at the end, and a one-second timer that polls the owner.
#include <wx/timer.h>

#include "talProgressDialog.h"

class IProgressUsers;
class wxControl;

class DaxProgressDialog : public talProgressDialog {
public:
    enum { ID_TIMER = 2336 };

    DaxProgressDialog(IProgressUsers* owner, int maximum, wxWindow* parent, int style);
    ~DaxProgressDialog() override;

    /// Shows the dialog without a modal loop; returns 1.
    int ShowModal() override;
    /// The base's Update; a close asked for while it runs takes effect when it returns.
    bool Update(int value, const wxString& message = wxEmptyString, bool* skip = nullptr) override;
    bool Pulse(const wxString& message = wxEmptyString, bool* skip = nullptr) override;
    using talProgressDialog::Update;

    /// The Cancel button becomes the Close button.
    void SwitchToClose();
    /// The owner is going away: no more polling, no call back.
    void ForgetOwner();

    wxTimer& GetTimer() { return m_timer; }
    wxControl* GetButton() const { return m_button; }
    /// True once a close was asked for; the dialog is gone or about to go.
    bool IsClosing() const { return m_closing; }

private:
    void OnButton(wxCommandEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnTimer(wxTimerEvent& event);
    /// Destroys the dialog, or, while Update runs, marks it to go when Update returns.
    void CloseSoon();

    IProgressUsers* m_owner;
    wxTimer m_timer;
    wxControl* m_button = nullptr;  // QBitmapButton or wxButton, a child
    int m_updateDepth = 0;
    bool m_closing = false;

    wxDECLARE_CLASS(DaxProgressDialog);
};

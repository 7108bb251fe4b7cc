#pragma once
// The lock window of the client's screen lock.
#include <wx/dialog.h>

class wxTextCtrl;

/// Asks for the account's password to unlock, or offers to quit.
class DaxLockDialog : public wxDialog {
public:
    enum { ID_QUIT = wxID_HIGHEST + 7301 };
    /// `wrong`: the last password typed did not match (said in the window).
    DaxLockDialog(wxWindow* parent, bool wrong);
    wxString GetPassword() const;
    void SetPassword(const wxString& password);

private:
    wxTextCtrl* m_password = nullptr;
};

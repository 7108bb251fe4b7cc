#pragma once
// The dialog in which a user signing in for the first time chooses a new password.
#include <wx/dialog.h>

class wxTextCtrl;

/// Two masked fields checked when the user confirms; ends with 5103 when a
/// new password was accepted, with 5101 when the client closes. Close
/// requests never end it.
class ChangePassDlg : public wxDialog {
public:
    enum { ID_CONFIRM = 1001, ID_ACCEPTED = 5103 };
    /// What the entry rule says of the two fields.
    enum Verdict { kAccepted, kDifferent, kInvalid };

    explicit ChangePassDlg(wxWindow* parent);
    ~ChangePassDlg() override;

    /// The new password without trailing white space.
    wxString GetNewPassword() const;
    /// Always empty: the dialog asks for no old password.
    wxString GetOldPassword() const { return wxString(); }

    /// The entry rule: both texts lose trailing white space; they must be the
    /// same; 3 to 15 characters; below 6 characters the text must hold an
    /// ASCII digit directly next to an ASCII letter.
    static Verdict CheckPassword(const wxString& password, const wxString& confirm);

private:
    void Init();
    void CreateControles();
    void OnBtn(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnTalvixClose(wxCommandEvent& event);

    wxTextCtrl* m_newPass = nullptr;
    wxTextCtrl* m_confirm = nullptr;
    bool m_ended = false;
};

// The settings frame's Password page: the new password twice, checked by the
// entry rule and handed to the IM core, which asks the server to take it.
#include <wx/button.h>
#include <wx/intl.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ChangePassDlg.h"
#include "DAXSetFrm.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEventTypes.h"

// Builds the page's controls empty and subscribes the frame to the two answers a password request
// can get. It needs m_book to exist, and it must run before SubmitNewPassword, OnPasswordAnswer or
// GetPasswordStatus, which use the controls made here without a null test.
void DAXSetFrm::AddPasswordPage() {
    auto* page = new wxPanel(m_book);
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    m_newPassword = new wxTextCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    m_confirmPassword = new wxTextCtrl(page, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_PASSWORD);
    grid->Add(new wxStaticText(page, wxID_ANY, _("New password:")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_newPassword, 1, wxEXPAND);
    grid->Add(new wxStaticText(page, wxID_ANY, _("Confirm password:")), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_confirmPassword, 1, wxEXPAND);
    auto* change = new wxButton(page, wxID_ANY, _("Change password"));
    change->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SubmitNewPassword(); });
    m_passwordStatus = new wxStaticText(page, wxID_ANY, _("Your password must be changed before you go on."));
    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(m_passwordStatus, 0, wxEXPAND | wxALL, 10);
    outer->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 10);
    outer->Add(change, 0, wxALIGN_RIGHT | wxALL, 10);
    page->SetSizer(outer);
    // The page count is read before AddPage, so it equals the index the new page is about to get:
    // with two pages in the book, 2 is stored and the page lands at 2.
    m_pageIndex[PAGE_PASSWORD] = static_cast<int>(m_book->GetPageCount());
    m_book->AddPage(page, _("Password"));

    // Both outcomes go to one handler, which tells them apart by event type. Keep these bindings
    // and the registrations below on the same pair of types.
    Bind(jabEVT_JABBER_CHECKPASS_CHANGED, &DAXSetFrm::OnPasswordAnswer, this);
    Bind(jabEVT_JABBER_CHECKPASS_FAILED, &DAXSetFrm::OnPasswordAnswer, this);
    DaxJabberEventCenter* centre = DaxJabberEventCenter::GetInstance();
    centre->Register(this, jabEVT_JABBER_CHECKPASS_CHANGED, "DAXSetFrm", "jabEVT_JABBER_CHECKPASS_CHANGED");
    centre->Register(this, jabEVT_JABBER_CHECKPASS_FAILED, "DAXSetFrm", "jabEVT_JABBER_CHECKPASS_FAILED");
}

// True means that the request was handed on, not that the password changed; the outcome arrives
// later in OnPasswordAnswer. On every false return the status label holds the reason and both
// fields keep their text.
bool DAXSetFrm::SubmitNewPassword() {
    const wxString password = m_newPassword->GetValue();
    switch (ChangePassDlg::CheckPassword(password, m_confirmPassword->GetValue())) {
        case ChangePassDlg::kDifferent:
            m_passwordStatus->SetLabel(_("The two passwords are not the same."));
            return false;
        case ChangePassDlg::kInvalid:
            m_passwordStatus->SetLabel(
                _("Use 3 to 15 characters; a password shorter than 6 needs a digit next to a letter."));
            return false;
        case ChangePassDlg::kAccepted: break;
    }
    // Trim(true) cuts white space at the right end of a copy: " ab12 " is sent as " ab12", while
    // the field still shows what was typed.
    wxString trimmed = password;
    trimmed.Trim(true);
    if (!DaxJabberJob::GetInstance()->ChangePassword(trimmed)) {
        m_passwordStatus->SetLabel(_("Not signed in: the password cannot be changed now."));
        return false;
    }
    m_passwordStatus->SetLabel(_("Sending the new password..."));
    return true;
}

// Skip lets other handlers see the answer too. The fields are cleared on success; after a refusal
// they stay filled, so the user can correct and resend.
void DAXSetFrm::OnPasswordAnswer(JabberEvent& event) {
    event.Skip();
    if (event.GetEventType() == jabEVT_JABBER_CHECKPASS_CHANGED) {
        m_newPassword->Clear();
        m_confirmPassword->Clear();
        m_passwordStatus->SetLabel(_("The password has been changed."));
    } else {
        m_passwordStatus->SetLabel(_("The server did not take the new password."));
    }
}

// Returns the label as displayed, so the text is translated and should not be compared with fixed
// English strings.
wxString DAXSetFrm::GetPasswordStatus() const { return m_passwordStatus->GetLabel(); }

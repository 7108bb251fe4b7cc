/*
 * Builds a modal password prompt that ends in one of two ways, with wxID_OK or with ID_QUIT. It
 * compares nothing itself: the typed text waits in the field for GetPassword, and `wrong` only
 * selects the wording of the prompt.
 */
#include "DaxLockDialog.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

DaxLockDialog::DaxLockDialog(wxWindow* parent, bool wrong)
    : wxDialog(parent, wxID_ANY, _("Talvix is locked"), wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSTAY_ON_TOP) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY,
                                wrong ? _("The password is wrong. Enter your password to unlock:")
                                      : _("Enter your password to unlock:")),
               0, wxALL, 12);
    m_password = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(240, -1),
                                wxTE_PASSWORD | wxTE_PROCESS_ENTER);
    sizer->Add(m_password, 0, wxLEFT | wxRIGHT | wxEXPAND, 12);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, wxID_OK, _("Unlock")), 0, wxRIGHT, 8);
    buttons->Add(new wxButton(this, ID_QUIT, _("Quit")));
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 12);
    SetSizerAndFit(sizer);
    SetEscapeId(wxID_NONE);  // Escape does not open the lock
    // wxDialog ends itself for wxID_OK, but ID_QUIT is the dialog's own id and needs this handler.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(ID_QUIT); }, ID_QUIT);
    // wxTE_PROCESS_ENTER keeps Enter in the field instead of passing it to a default button, so
    // the field has to end the dialog.
    m_password->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { EndModal(wxID_OK); });
    // A close request can come from the window system even without a close box; refusing it leaves
    // Unlock, Enter and Quit as the user's ways out.
    Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent& event) { event.Veto(); });
    m_password->SetFocus();
}

wxString DaxLockDialog::GetPassword() const { return m_password->GetValue(); }

void DaxLockDialog::SetPassword(const wxString& password) { m_password->ChangeValue(password); }

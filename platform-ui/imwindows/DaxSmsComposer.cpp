/*
 * Collects receivers and text for a short message and passes them to
 * DaxSmsManager::SendShortMessage(). No separate list is kept: the two text fields hold the state,
 * and the user can edit them. AddReceiver() extends the receiver field from code and leaves out an
 * entry that is already there.
 */
#include "DaxSmsComposer.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include "DaxSmsManager.h"

DaxSmsComposer::DaxSmsComposer(const wxString& receiver, const wxString& text)
    : wxFrame(nullptr, wxID_ANY, _("Send short message"), wxDefaultPosition, wxSize(360, 260)) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(panel, wxID_ANY, _("Receiver:")), 0, wxALL, 4);
    m_receivers = new wxTextCtrl(panel, wxID_ANY, receiver, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                 "receiver");
    sizer->Add(m_receivers, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    m_text = new wxTextCtrl(panel, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, wxTE_MULTILINE,
                            wxDefaultValidator, "text");
    sizer->Add(m_text, 1, wxEXPAND | wxALL, 4);
    auto* send = new wxButton(panel, wxID_OK, _("Send"));
    sizer->Add(send, 0, wxALIGN_RIGHT | wxALL, 4);
    send->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // An empty cookie means nothing was sent; the window then stays open with its text, so the
        // user can try again.
        if (!DaxSmsManager::SendShortMessage(GetReceivers(), GetText()).empty()) Close();
    });
    panel->SetSizer(sizer);
}

void DaxSmsComposer::AddReceiver(const wxString& receiver) {
    const wxString added = receiver.Strip(wxString::both);
    if (added.empty()) return;
    wxStringTokenizer present(m_receivers->GetValue(), ",");
    // Entries are compared without surrounding blanks. With "1, 2" in the field, adding " 2 "
    // changes nothing, and adding "3" gives "1, 2,3".
    while (present.HasMoreTokens())
        if (present.GetNextToken().Strip(wxString::both) == added) return;
    const wxString before = m_receivers->GetValue().Strip(wxString::both);
    m_receivers->ChangeValue(before.empty() ? added : before + "," + added);
}

wxString DaxSmsComposer::GetReceivers() const { return m_receivers->GetValue(); }

wxString DaxSmsComposer::GetText() const { return m_text->GetValue(); }

/*
 * Collects receivers and a subject in two text fields and hands them to DaxEmailManager when the
 * button is pressed. Receivers chosen elsewhere wait in m_chosen: AddReceiver puts them there, and
 * TakeUpReceivers merges them into the field. Until that merge, GetReceivers does not include
 * them.
 */
#include "DaxEmailFrame.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tokenzr.h>

#include "DaxEmailManager.h"

DaxEmailFrame::DaxEmailFrame(const wxString& receiver, const wxString& subject)
    : wxFrame(nullptr, wxID_ANY, _("New e-mail"), wxDefaultPosition, wxSize(360, 180)) {
    auto* panel = new wxPanel(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(panel, wxID_ANY, _("Receiver:")), 0, wxALL, 4);
    m_receivers = new wxTextCtrl(panel, wxID_ANY, receiver, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                                 "receiver");
    sizer->Add(m_receivers, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    sizer->Add(new wxStaticText(panel, wxID_ANY, _("Subject:")), 0, wxALL, 4);
    m_subject = new wxTextCtrl(panel, wxID_ANY, subject, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                               "subject");
    sizer->Add(m_subject, 0, wxEXPAND | wxLEFT | wxRIGHT, 4);
    auto* write = new wxButton(panel, wxID_OK, _("Write"));
    sizer->Add(write, 0, wxALIGN_RIGHT | wxALL, 4);
    write->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // The window closes only if the launch succeeded, so what was typed is still there after a
        // failure.
        if (DaxEmailManager::OpenMailProgram(GetReceivers(), GetSubject())) Close();
    });
    panel->SetSizer(sizer);
}

void DaxEmailFrame::AddReceiver(const wxString& receiver) {
    const wxString added = receiver.Strip(wxString::both);
    // Blank text and exact repeats are dropped; the comparison is case-sensitive.
    if (!added.empty() && m_chosen.Index(added) == wxNOT_FOUND) m_chosen.Add(added);
}

// Typed receivers come first in their order, then the noted ones not yet present: "a, b" in the
// field with b and c noted becomes "a,b,c". The noted list is emptied, so a second call adds
// nothing.
void DaxEmailFrame::TakeUpReceivers() {
    wxArrayString all;
    wxStringTokenizer present(m_receivers->GetValue(), ",");
    while (present.HasMoreTokens()) {
        const wxString one = present.GetNextToken().Strip(wxString::both);
        if (!one.empty() && all.Index(one) == wxNOT_FOUND) all.Add(one);
    }
    for (const wxString& chosen : m_chosen)
        if (all.Index(chosen) == wxNOT_FOUND) all.Add(chosen);
    m_chosen.clear();
    // The null escape character stops wxJoin from inserting backslashes, and ChangeValue sets the
    // text without sending a text event.
    m_receivers->ChangeValue(wxJoin(all, ',', '\0'));
}

wxString DaxEmailFrame::GetReceivers() const { return m_receivers->GetValue(); }

wxString DaxEmailFrame::GetSubject() const { return m_subject->GetValue(); }

/*
 * Asks a question with two buttons labelled by the caller; ShowModal returns wxID_OK or
 * wxID_CANCEL. No handlers are bound, because wxDialog ends the modal loop by itself for these two
 * standard ids. GetFileTransferRecvPrompt is a ready-made question built on the same constructor.
 */
#include "DaxNormalPromptDlg.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

DaxNormalPromptDlg::DaxNormalPromptDlg(wxWindow* parent, const wxString& title, const wxString& text,
                                       const wxString& okLabel, const wxString& cancelLabel)
    : wxDialog(parent, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxCAPTION | wxCLOSE_BOX | wxSYSTEM_MENU),
      m_text(text) {
    auto* message = new wxStaticText(this, wxID_ANY, text);
    // Wrapping has to come before SetSizerAndFit, which would otherwise size the window to the
    // unbroken lines.
    message->Wrap(320);
    auto* ok = new wxButton(this, wxID_OK, okLabel);
    auto* cancel = new wxButton(this, wxID_CANCEL, cancelLabel);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxRIGHT, 8);
    buttons->Add(cancel);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(message, 1, wxEXPAND | wxALL, 14);
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 14);
    SetSizerAndFit(sizer);
    SetEscapeId(wxID_CANCEL);
    ok->SetDefault();
    Centre(wxBOTH);
}

// Escape and the close box give wxID_CANCEL, which here means Continue, so dismissing the question
// does not give up the received part. Enter on the default button means Start again.
int DaxNormalPromptDlg::GetFileTransferRecvPrompt() {
    DaxNormalPromptDlg prompt(nullptr, _("File transfer"),
                              _("Part of this file was received before. Receive the whole file again from the "
                                "start? Choose Continue to receive only the rest."),
                              _("Start again"), _("Continue"));
    return prompt.ShowModal();
}

/*
 * Asks the user for one line of text in a modal, skinned dialog. GetInput builds the dialog on the
 * stack and runs it; OnOK stores the text and ends the loop, after which GetInput hands the stored
 * text back. Cancelling is left to wxDialog's own handling.
 */
#include "DaxInputBoxDialog.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "DaxSkinResource.h"
#include "QBitmapButton.h"
#include "SkinButtonImages.h"
#include "SkinWindowEngine.h"
#include "SkinnedWindowSize.h"

namespace {

QBitmapButton* MakeButton(wxWindow* parent, int id, const wxPoint& pos, const wxString& label) {
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    auto* button = new QBitmapButton(parent, id, skin->GetBitmap("PublicBtn"), pos, wxSize(60, 22), 4,
                                     wxDefaultValidator, "button");
    SetPublicButtonImages(button);
    button->SetLabel(label);
    return button;
}

}  // namespace

// A limit of -1 stands for no limit: the prompt stays as it is, and the constructor sets no
// maximum length.
wxString DaxInputBoxDialog::MakePrompt(const wxString& prompt, int limit) {
    if (limit == -1) return prompt;
    return prompt + wxString::Format(_("(less than %d characters)"), limit);
}

DaxInputBoxDialog::DaxInputBoxDialog(const wxString& title, const wxString& prompt, const wxString& value, int limit)
    : wxDialog(nullptr, wxID_ANY, title, wxDefaultPosition, wxSize(350, 150),
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP) {
    m_ok = MakeButton(this, wxID_OK, wxPoint(207, 88), _("OK"));
    m_cancel = MakeButton(this, wxID_CANCEL, wxPoint(277, 88), _("Cancel"));
    // Without wxTE_PROCESS_ENTER the field would not send the Enter event bound below.
    m_text = new wxTextCtrl(this, wxID_ANY, value, wxPoint(20, 40), wxSize(310, 25), wxTE_PROCESS_ENTER);
    m_prompt = new wxStaticText(this, wxID_ANY, MakePrompt(prompt, limit), wxPoint(20, 20));
    m_text->SelectAll();
    m_text->SetFocus();
    if (limit != -1) m_text->SetMaxLength(limit > 0 ? limit : 0);

    SkinWindowEngine::Get()->Attach(this, "About_Frame", 3, 0);
    daxfoundation::SetSkinnedWindowSize(this, "About_Frame", wxSize(350, 150));
    const wxColour background = DaxSkinResource::GetInstance()->GetColour("inputbox_background_color");
    // A skin that does not define the colour gets this fixed light one instead.
    SetBackgroundColour(background.IsOk() ? background : wxColour(242, 246, 255));

    // The button and the Enter key share one handler, so both store the text before closing.
    Bind(wxEVT_BUTTON, &DaxInputBoxDialog::OnOK, this, wxID_OK);
    Bind(wxEVT_TEXT_ENTER, &DaxInputBoxDialog::OnOK, this);
}

DaxInputBoxDialog::~DaxInputBoxDialog() {
    // Undoes the constructor's Attach while the window still exists.
    SkinWindowEngine::Get()->Detach(this);
}

void DaxInputBoxDialog::OnOK(wxCommandEvent&) {
    m_result = m_text->GetValue();
    EndModal(wxID_OK);
}

// The flag `ok` tells a confirmed empty text, which gives 1, from a cancelled dialog, which gives
// 0; both return an empty string.
wxString DaxInputBoxDialog::GetInput(const wxString& title, const wxString& prompt, const wxString& value, long& ok,
                                     int limit) {
    DaxInputBoxDialog dialog(title, prompt, value, limit);
    if (dialog.ShowModal() == wxID_OK) {
        ok = 1;
        return dialog.m_result;
    }
    ok = 0;
    return wxString();
}

/*
 * Lets the user choose between minimising the main window and quitting. AskQuitChoice returns a
 * stored 1 or 2 at once; for another stored value it builds the dialog, runs it modally and reads
 * m_choice after it closes. Only OnOK sets m_choice, so leaving the dialog by another way yields
 * the initial 0. OnOK also stores the choice for the next preselection and, if the box is ticked,
 * as the answer that skips later dialogs.
 */
#include "DaxQuitConfirm.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/radiobut.h>

#include "ChatConfig.h"
#include "DaxJabberEventCenter.h"
#include "DaxSkinResource.h"
#include "QBitmapButton.h"
#include "QuitEventTypes.h"
#include "SkinButtonImages.h"
#include "SkinWindowEngine.h"

namespace {

QBitmapButton* MakeButton(wxWindow* parent, int id, const wxPoint& pos, const wxString& label) {
    auto* button = new QBitmapButton(parent, id, DaxSkinResource::GetInstance()->GetBitmap("PublicBtn"), pos,
                                     wxSize(60, 22), wxBU_AUTODRAW, wxDefaultValidator, "button");
    SetPublicButtonImages(button);
    button->SetLabel(label);
    return button;
}

}  // namespace

int DaxQuitConfirm::AskQuitChoice() {
    const int stored = GetTalQuitConfim();
    if (stored == 1 || stored == 2) return stored;
    DaxQuitConfirm dialog;
    dialog.Raise();
    dialog.ShowModal();
    return dialog.GetChoice();
}

DaxQuitConfirm::DaxQuitConfirm()
    : wxDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxID_ANY, _("Quit Confirm"), wxDefaultPosition,
               wxSize(340, 166), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP) {
    m_ok = MakeButton(this, ID_OK, wxPoint(187, 105), _("OK"));
    m_cancel = MakeButton(this, ID_CANCEL, wxPoint(270, 105), _("Cancel"));
    m_minimize = new wxRadioButton(this, ID_MINIMIZE, _("Minimize main frame,not quit"), wxPoint(100, 50),
                                   wxDefaultSize, wxRB_GROUP);
    m_quit = new wxRadioButton(this, ID_QUIT, _("Quit application"), wxPoint(100, 73));
    m_dontAsk = new wxCheckBox(this, ID_DONT_ASK, _("Do not ask me again"), wxPoint(10, 110));

    // A last choice other than 2, including none so far, preselects the minimise button.
    const bool quitLast = GetTalLastSelectQuit() == 2;
    m_quit->SetValue(quitLast);
    m_minimize->SetValue(!quitLast);

    const wxColour background = DaxSkinResource::GetInstance()->GetColour("quitprompt_bg_color");
    if (background.IsOk()) SetBackgroundColour(background);
    SkinWindowEngine::Get()->Attach(this, "About_Frame", 3, 0);
    SkinWindowEngine::Get()->KeepContentSize(this);

    // Cancel and the close box end the dialog without a choice.
    SetEscapeId(ID_CANCEL);
    // wxAutoBufferedPaintDC needs this style, and with it nothing erases the window first, so
    // OnPaint has to fill the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &DaxQuitConfirm::OnPaint, this);
    // This ID_OK is the class's own 5100, not wxID_OK, so wxDialog's standard OK handling does not
    // apply and OnOK must call EndModal.
    Bind(wxEVT_BUTTON, &DaxQuitConfirm::OnOK, this, ID_OK);
}

DaxQuitConfirm::~DaxQuitConfirm() {
    SkinWindowEngine::Get()->Detach(this);
}

void DaxQuitConfirm::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const wxBitmap background = DaxSkinResource::GetInstance()->GetBitmap("quitconfirmdlg_background_bitmap");
    if (background.IsOk()) dc.DrawBitmap(background, 0, 0, false);
    dc.SetFont(GetFont());
    dc.DrawText(_("You click the close button,you want:"), 100, 20);
}

void DaxQuitConfirm::OnOK(wxCommandEvent&) {
    m_choice = m_quit->GetValue() ? 2 : 1;
    SetTalLastSelectQuit(m_choice);
    if (m_dontAsk->GetValue()) SetTalQuitConfim(m_choice);
    // Sent after both settings are stored, so a receiver that reads them finds the new values.
    wxCommandEvent changed(talEVT_TALCLOSETIP_CHANGED, 0);
    DaxJabberEventCenter::GetInstance()->SendEvent(changed, 0);
    EndModal(ID_OK);
}

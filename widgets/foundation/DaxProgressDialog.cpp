/*
 * Shows download progress without a modal loop and lets timer ticks ask the owner for news. Base
 * updates may run event handlers, so a click, close request or tick can arrive in the middle of
 * Update or Pulse. m_updateDepth counts the calls in progress and m_closing records a close
 * request; together they put off destruction until the outermost call is done. The destructor
 * tells the owner, unless ForgetOwner came first.
 */
#include "DaxProgressDialog.h"

#include <wx/button.h>

#include "DaxSkinResource.h"
#include "IProgressUsers.h"
#include "QBitmapButton.h"

wxIMPLEMENT_CLASS(DaxProgressDialog, talProgressDialog);

namespace {

void SetButtonPictures(QBitmapButton* button, const char* normal, const char* hover, const char* pressed,
                       const char* disabled) {
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    button->SetBitmapLabel(skin->GetBitmap(normal), skin->GetBitmapTransColour(normal));
    button->SetBitmapHover(skin->GetBitmap(hover), skin->GetBitmapTransColour(hover));
    button->SetBitmapPressed(skin->GetBitmap(pressed), skin->GetBitmapTransColour(pressed));
    button->SetBitmapDisabled(skin->GetBitmap(disabled), skin->GetBitmapTransColour(disabled));
}

}  // namespace

DaxProgressDialog::DaxProgressDialog(IProgressUsers* owner, int maximum, wxWindow* parent, int style)
    : talProgressDialog(_("Org download"), _("Wait until download finish or press [cancel]"), maximum, parent, style),
      m_owner(owner),
      m_timer(this, ID_TIMER) {
    const wxPoint pos(193, 113);
    // The skin's normal picture decides the button's kind and size; without it a plain 75 by 25
    // button stands in.
    const wxBitmap cancel = DaxSkinResource::GetInstance()->GetBitmap("selectuser_cancel_normal");
    if (cancel.IsOk()) {
        auto* button = new QBitmapButton(this, wxID_CANCEL, cancel, pos, cancel.GetSize(), 0, wxDefaultValidator,
                                         "button");
        SetButtonPictures(button, "selectuser_cancel_normal", "selectuser_cancel_hover", "selectuser_cancel_pressed",
                          "selectuser_cancel_disable");
        // The skin's pictures carry no text of their own.
        button->SetLabel(_("Cancle"));
        m_button = button;
    } else {
        m_button = new wxButton(this, wxID_CANCEL, wxEmptyString, pos, wxSize(75, 25));
        m_button->SetLabel(_("Cancle"));
    }
    m_button->SetFocus();

    // The timer is bound here but not started.
    Bind(wxEVT_BUTTON, &DaxProgressDialog::OnButton, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &DaxProgressDialog::OnCloseWindow, this);
    Bind(wxEVT_TIMER, &DaxProgressDialog::OnTimer, this, ID_TIMER);
}

DaxProgressDialog::~DaxProgressDialog() {
    m_timer.Stop();
    if (m_owner) {
        // m_owner is cleared before the call, so anything the owner triggers on this dialog finds
        // no owner to call again.
        IProgressUsers* owner = m_owner;
        m_owner = nullptr;
        owner->ClearProgDownload();
    }
}

// Returns at once, so the 1 is no answer from the user. The dialog must be on the heap, because
// closing it ends in Destroy.
int DaxProgressDialog::ShowModal() {
    if (!m_closing) Show(true);  // a dialog on its way out stays hidden
    return 1;
}

bool DaxProgressDialog::Update(int value, const wxString& message, bool* skip) {
    if (m_closing) return false;
    ++m_updateDepth;
    const bool result = talProgressDialog::Update(value, message, skip);
    // Only the outermost call destroys: after a nested update the count drops from 2 to 1 and the
    // inner return leaves the dialog alone. m_closing is still read after Destroy, which relies on
    // the toolkit deferring the deletion of top-level windows.
    if (--m_updateDepth == 0 && m_closing) Destroy();
    return result && !m_closing;
}

bool DaxProgressDialog::Pulse(const wxString& message, bool* skip) {
    if (m_closing) return false;
    ++m_updateDepth;
    const bool result = talProgressDialog::Pulse(message, skip);
    if (--m_updateDepth == 0 && m_closing) Destroy();
    return result && !m_closing;
}

void DaxProgressDialog::SwitchToClose() {
    if (!m_button) return;
    m_button->Enable();
    auto* bitmapButton = dynamic_cast<QBitmapButton*>(m_button);
    if (bitmapButton && DaxSkinResource::GetInstance()->GetBitmap("selectuser_close_normal").IsOk())
        SetButtonPictures(bitmapButton, "selectuser_close_normal", "selectuser_close_hover",
                          "selectuser_close_pressed", "selectuser_close_disable");
    // The id stays wxID_CANCEL, so a click on Close still reaches OnButton.
    m_button->SetLabel(_("Close"));
    m_button->Refresh();
}

// For an owner that goes first: the destructor then skips ClearProgDownload.
void DaxProgressDialog::ForgetOwner() {
    m_owner = nullptr;
    m_timer.Stop();
}

void DaxProgressDialog::CloseSoon() {
    // A second request, such as the close box after Cancel, must not destroy the dialog twice.
    if (m_closing) return;
    m_closing = true;
    m_timer.Stop();
    if (m_updateDepth > 0) {
        // Update is still running below this handler (its repaint runs
        // handlers); it destroys the dialog when it returns.
        Hide();
        return;
    }
    Destroy();
}

void DaxProgressDialog::OnButton(wxCommandEvent& event) {
    // OnCancel comes first, because CloseSoon may begin the dialog's destruction.
    OnCancel(event);
    event.Skip(false);  // destroyed here, not ended by the dialog's own handling
    CloseSoon();
}

void DaxProgressDialog::OnCloseWindow(wxCloseEvent&) {
    CloseSoon();
}

void DaxProgressDialog::OnTimer(wxTimerEvent&) {
    // A tick while Update processes events must not poll again from inside it.
    if (m_updateDepth > 0 || m_closing) return;
    if (m_owner)
        m_owner->UpdateOrgProgrss();
    else
        m_timer.Stop();
}

/*
 * Shows a modal dialog that asks for a new password twice and ends with ID_ACCEPTED once the pair
 * passes the check. The constructor binds the handlers and registers with the event center before
 * it builds the controls. The confirm button leads to CheckPassword, whose verdict either shows a
 * message and leaves the dialog open or ends it. A closed event from the event center ends it with
 * wxID_CANCEL instead. The caller reads the result through GetNewPassword while the dialog object
 * still exists.
 */
#include "ChangePassDlg.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ClientEvents.h"
#include "DaxJabberEventCenter.h"
#include "DaxSkinResource.h"
#include "QBitmapButton.h"
#include "SkinWindowEngine.h"
#include "SkinnedWindowSize.h"

namespace {

const wxSize kSize(370, 210);
const int kMaxChars = 15;

// Plain ASCII ranges, so digits and letters of other scripts count as neither.
bool IsAsciiDigit(wxUniChar c) {
    return c >= '0' && c <= '9';
}

bool IsAsciiLetter(wxUniChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// Digits directly followed by letters, or letters directly followed by
/// digits, anywhere: some digit stands right beside some letter.
bool HasDigitNextToLetter(const wxString& text) {
    // Writing i + 1 < length keeps the unsigned arithmetic from wrapping on an empty text. "ab1"
    // matches at i = 1 (b, 1); "a-1" has no such pair and fails.
    for (size_t i = 0; i + 1 < text.length(); ++i) {
        const wxUniChar a = text[i], b = text[i + 1];
        if ((IsAsciiDigit(a) && IsAsciiLetter(b)) || (IsAsciiLetter(a) && IsAsciiDigit(b))) return true;
    }
    return false;
}

}  // namespace

ChangePassDlg::ChangePassDlg(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, _("Input identifying code"), wxDefaultPosition, kSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) {
    Init();
    CreateControles();
}

ChangePassDlg::~ChangePassDlg() {
    // Undoes the Register in Init and the Attach in CreateControles, as both singletons were given
    // this dialog's pointer.
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    SkinWindowEngine::Get()->Detach(this);
}

void ChangePassDlg::Init() {
    m_newPass = nullptr;
    m_confirm = nullptr;
    m_ended = false;
    Bind(wxEVT_BUTTON, &ChangePassDlg::OnBtn, this, ID_CONFIRM);
    Bind(cltEVT_TALVIX_CLOSED, &ChangePassDlg::OnTalvixClose, this);
    Bind(wxEVT_CLOSE_WINDOW, &ChangePassDlg::OnClose, this);
    DaxJabberEventCenter::GetInstance()->Register(this, cltEVT_TALVIX_CLOSED, "ChangePassDlg", "cltEVT_TALVIX_CLOSED");
}

void ChangePassDlg::CreateControles() {
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    SkinWindowEngine::Get()->Attach(this, "NoMinMaxCloseBtn_frame", 3, 0);
    const wxColour background = skin->GetColour("color_win_bk");
    if (background.IsOk()) SetBackgroundColour(background);
    daxfoundation::SetSkinnedWindowSize(this, "NoMinMaxCloseBtn_frame", kSize);

    new wxStaticText(this, wxID_ANY, _("You are first Login, Please Change Password!"), wxPoint(20, 20));
    auto* newLabel = new wxStaticText(this, wxID_ANY, _("New Password:"), wxPoint(20, 50));
    auto* confirmLabel = new wxStaticText(this, wxID_ANY, _("Confirm Password:"), wxPoint(20, 80));
    // The fields start at x 95 unless a wider font needs more room for the labels.
    const int fieldX = std::max(95, 20 + std::max(newLabel->GetSize().x, confirmLabel->GetSize().x) + 6);
    m_newPass = new wxTextCtrl(this, wxID_ANY, wxString(), wxPoint(fieldX, 48), wxSize(130, 19), wxTE_PASSWORD);
    m_confirm = new wxTextCtrl(this, wxID_ANY, wxString(), wxPoint(fieldX, 78), wxSize(130, 19), wxTE_PASSWORD);
    m_newPass->SetName("newpassword");
    m_confirm->SetName("confirmpassword");
    auto* hint = new wxStaticText(this, wxID_ANY, _("Within 3 - 15 chars,\nuse digit and \nletter combination!"),
                                  wxPoint(fieldX + 145, 50));
    // The hint starts 15 pixels right of the 130 wide fields. With fieldX 95 and a hint 120 wide,
    // its right edge is 240 + 120 - 1 = 359, so 371 is needed; the client area is only ever
    // widened.
    const int needed = hint->GetRect().GetRight() + 12;
    if (needed > GetClientSize().x) SetClientSize(needed, GetClientSize().y);
    m_newPass->SetMaxLength(kMaxChars);
    m_confirm->SetMaxLength(kMaxChars);

    const wxBitmap ok = skin->GetBitmap("searchframe_ok_bitmap");
    // Without the skin picture a plain button takes over. Both carry ID_CONFIRM, so the binding
    // made in Init serves either one.
    if (ok.IsOk()) {
        const wxColour trans = skin->GetBitmapTransColour("searchframe_ok_bitmap");
        auto* button = new QBitmapButton(this, ID_CONFIRM, ok, wxPoint(160, 140), ok.GetSize(), 0);
        button->SetBitmapLabel(ok, trans);
        button->SetBitmapSelected(ok, trans);
        button->SetBitmapFocus(ok, trans);
        button->SetBitmapHover(ok, trans);
        // The skin's picture carries no text of its own.
        button->SetLabel(_("Confirm"));
    } else {
        new wxButton(this, ID_CONFIRM, _("Confirm"), wxPoint(147, 140), wxSize(75, 23));
    }
}

// Trims trailing blanks just as CheckPassword does, so the caller gets the text that was checked;
// leading blanks stay part of the password.
wxString ChangePassDlg::GetNewPassword() const {
    if (!m_newPass) return wxString();
    wxString text = m_newPass->GetValue();
    return text.Trim(true);
}

ChangePassDlg::Verdict ChangePassDlg::CheckPassword(const wxString& password, const wxString& confirm) {
    wxString first = password, second = confirm;
    first.Trim(true);
    second.Trim(true);
    // Compared after trimming, so a trailing blank in one field is no mismatch. A mismatch is
    // reported ahead of a bad length.
    if (first != second) return kDifferent;
    const size_t n = first.length();
    if (n < 3 || n > static_cast<size_t>(kMaxChars)) return kInvalid;
    // Only 3 to 5 characters need a digit beside a letter: "abc12" passes through the pair c1,
    // "abcde" fails, and "abcdef" passes on length alone.
    if (n < 6 && !HasDigitNextToLetter(first)) return kInvalid;
    return kAccepted;
}

void ChangePassDlg::OnBtn(wxCommandEvent&) {
    switch (CheckPassword(m_newPass->GetValue(), m_confirm->GetValue())) {
    case kDifferent:
        wxMessageBox(_("The two enter a different password, please re-enter !"), _("Info"), wxOK, this);
        return;
    case kInvalid:
        wxMessageBox(_("Invalid password, please try again"), _("Info"), wxOK, this);
        return;
    case kAccepted:
        break;
    }
    m_ended = true;
    EndModal(ID_ACCEPTED);
}

void ChangePassDlg::OnTalvixClose(wxCommandEvent&) {
    // The event can arrive while the dialog is not running modally, when EndModal must not be
    // called.
    if (!IsModal()) return;
    m_ended = true;
    EndModal(wxID_CANCEL);
}

void ChangePassDlg::OnClose(wxCloseEvent& event) {
    // Consumed either way: only an accepted password or the client's end closes it.
    if (event.CanVeto()) event.Veto(m_ended);
}

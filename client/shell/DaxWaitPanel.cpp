/*
 * Shows the page the user sees while a sign-in runs: a looping animation, the account line, an
 * optional cause line, a cancel button and a link near the bottom. The constructor binds the
 * handlers and builds the children once. After that, SetAccount and SetStatus change the texts,
 * and OnSize and PlaceStatus stack the children from top to bottom. The cause line hangs below the
 * account line and can push the button down, so the account line has to be placed first.
 * Cancelling goes through the frame two levels up.
 */
#include "DaxWaitPanel.h"

#include <algorithm>

#include <wx/dcclient.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/stattext.h>

#include "ChatWindowConfig.h"
#include "DAXCframe.h"
#include "DaxAnimationCtrlEx.h"
#include "DaxFrmLogin.h"
#include "DaxSkinResource.h"
#include "QBitmapButton.h"
#include "wxLinkText.h"

wxIMPLEMENT_DYNAMIC_CLASS(DaxWaitPanel, wxPanel);

namespace {
const int ID_CANCEL_LOGIN = 20100;
// Where "Cancel" sits while no cause line needs the room.
const int kCancelTop = 360;
}

// The dynamic-class macro needs this constructor. It binds no handlers and creates no children, so
// methods must test the child pointers before use.
DaxWaitPanel::DaxWaitPanel() = default;

// The size argument is ignored: the panel starts at 225 by 500 whatever the caller passes.
DaxWaitPanel::DaxWaitPanel(wxWindow* parent, int id, const wxPoint& pos, const wxSize& /*size*/, long style)
    : wxPanel(parent, id, pos, wxSize(225, 500), style) {
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    Bind(wxEVT_SIZE, &DaxWaitPanel::OnSize, this);
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &DaxWaitPanel::OnCancelLogin, this, ID_CANCEL_LOGIN);
    Bind(wxEVT_PAINT, &DaxWaitPanel::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, &DaxWaitPanel::OnEraseBackground, this);
    CreateControls();
}

// An empty folder means GetLocalPath(). For the folder "/app" the result is
// "/app/Images/Rovuvud/default/loginwait.gif".
wxString DaxWaitPanel::GetAnimationPath(const wxString& folder) {
    wxFileName file(folder.empty() ? GetLocalPath() : folder, "loginwait.gif");
    for (const char* dir : {"Images", "Rovuvud", "default"}) file.AppendDir(dir);
    return file.GetFullPath();
}

void DaxWaitPanel::CreateControls() {
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    const wxString path = GetAnimationPath();
    if (wxFileName::FileExists(path)) {
        wxAnimation animation = DaxAnimationCtrlEx::CreateCompatibleAnimation();
        bool loaded = false;
        {
            wxLogNull quiet;  // a broken file only means no animation
            loaded = animation.LoadFile(path, wxANIMATION_TYPE_ANY);
        }
        if (loaded) {
            const wxSize size = animation.GetSize();
            // The top is clamped at 0 for tall pictures: a height of 60 gives 70, a height of 240
            // would give -20 and so gives 0. OnSize later replaces this position.
            m_waitAnimation = new DaxAnimationCtrlEx(this, wxID_ANY, animation, wxPoint(70, std::max(0, 100 - size.y / 2)),
                                                     size, wxBORDER_NONE | wxAC_NO_AUTORESIZE);
            m_waitAnimation->SetPlayStyle(0x900);
        }
    }

    m_accountInfo = new wxStaticText(this, wxID_ANY, wxEmptyString, wxPoint(100, 260), wxDefaultSize,
                                     wxALIGN_CENTRE_HORIZONTAL | wxTRANSPARENT_WINDOW);
    const wxColour waitBg = skin->GetColour("waite_panel_bg_color");
    m_accountInfo->SetBackgroundColour(waitBg.IsOk() ? waitBg : wxColour("#f2f7fb"));
    m_statusInfo = new wxStaticText(this, wxID_ANY, wxEmptyString, wxPoint(10, 300), wxDefaultSize,
                                    wxALIGN_CENTRE_HORIZONTAL | wxTRANSPARENT_WINDOW);
    // Read back from the account line, so both texts share one colour even when the skin lacks it
    // and the fallback applies.
    m_statusInfo->SetBackgroundColour(m_accountInfo->GetBackgroundColour());
    m_statusInfo->Hide();

    // Styled like the login panel's buttons: exact fit, label drawn, picture scaled.
    m_cancelButton = new QBitmapButton(this, ID_CANCEL_LOGIN, skin->GetBitmap("PublicBtn"), wxPoint(96, kCancelTop),
                                       wxSize(60, 22), wxBU_EXACTFIT | wxBU_AUTODRAW | 0x80 | 0x100 | wxTRANSPARENT_WINDOW,
                                       wxDefaultValidator, "button");
    m_cancelButton->SetBitmapLabel(skin->GetBitmap("PublicBtn"), skin->GetBitmapTransColour("PublicBtn"));
    m_cancelButton->SetBitmapHover(skin->GetBitmap("PublicBtnOver"), skin->GetBitmapTransColour("PublicBtnOver"));
    m_cancelButton->SetBitmapSelected(skin->GetBitmap("PublicBtnSel"), skin->GetBitmapTransColour("PublicBtnSel"));
    m_cancelButton->SetBitmapDisabled(skin->GetBitmap("publicBtnDis"), skin->GetBitmapTransColour("publicBtnDis"));
    m_cancelButton->SetLabel(_("Cancel"));
    m_cancelButton->SetToolTip(_("Cancel Login"));

    m_bottomLink = new wxLinkText(this, wxID_ANY, wxEmptyString, wxPoint(10, 25), wxDefaultSize,
                                  wxBORDER_NONE | wxTRANSPARENT_WINDOW | wxTAB_TRAVERSAL);
    m_bottomLink->SetBackgroundColour(skin->GetColour("ServerLinkCol"));
    const wxColour linkColour = skin->GetColour("serverlink_fgcolour");
    if (linkColour.IsOk()) m_bottomLink->SetNormalColour(linkColour);
}

// Ties playback to visibility, so the animation doesn't run behind another page. The result is
// true even if the visibility did not change.
bool DaxWaitPanel::Show(bool show) {
    wxPanel::Show(show);
    if (m_waitAnimation) {
        if (show) {
            m_waitAnimation->Play(true);
        } else {
            m_waitAnimation->Stop();
        }
    }
    return true;
}

void DaxWaitPanel::SetAccount(const wxString& account) {
    if (!m_accountInfo) return;
    m_accountInfo->SetLabel(wxString::Format(_("%s\nlogining"), account));
    m_accountInfo->SetSize(m_accountInfo->GetBestSize());
    m_accountInfo->CentreOnParent(wxHORIZONTAL);
    // Clears the cause left by an earlier attempt, which also lets the cancel button return to its
    // usual place.
    SetStatus(wxString());
}

void DaxWaitPanel::SetStatus(const wxString& text) {
    if (!m_statusInfo || m_statusInfo->GetLabel() == text) return;
    m_statusInfo->SetLabel(text);
    // Leaves 10 pixels on each side, so a width of 225 wraps at 205; the floor of 40 keeps the
    // wrap width positive on a very narrow panel.
    m_statusInfo->Wrap(std::max(40, GetClientSize().x - 20));
    m_statusInfo->Show(!text.empty());
    PlaceStatus();
}

void DaxWaitPanel::PlaceStatus() {
    if (!m_statusInfo || !m_accountInfo) return;
    const wxSize best = m_statusInfo->GetBestSize();
    const wxRect account = m_accountInfo->GetRect();
    m_statusInfo->SetSize((GetClientSize().x - best.x) / 2, account.GetBottom() + 10, best.x, best.y);
    // "Cancel" stays below the cause, however many lines it wraps to.
    if (!m_cancelButton) return;
    int top = kCancelTop;
    // A cause line whose bottom is at 370 moves the button to 380; one ending at 306 leaves it at
    // 360. A hidden line is not counted.
    if (m_statusInfo->IsShown()) top = std::max(top, m_statusInfo->GetRect().GetBottom() + 10);
    m_cancelButton->Move(m_cancelButton->GetPosition().x, top);
}

void DaxWaitPanel::OnCancelLogin(wxCommandEvent&) {
    wxWindow* holder = GetParent();
    // The frame is the parent of this panel's holder; with any other nesting the click does
    // nothing.
    if (auto* frame = dynamic_cast<DAXCframe*>(holder ? holder->GetParent() : nullptr)) frame->ShowWaitPanel(false);
}

void DaxWaitPanel::OnSize(wxSizeEvent& event) {
    const wxSize size = GetClientSize();
    if (m_waitAnimation) {
        m_waitAnimation->CentreOnParent(wxHORIZONTAL);
        m_waitAnimation->Move((size.x - m_waitAnimation->GetSize().x) / 2, size.y / 2 - 50);
    }
    if (m_accountInfo) {
        m_accountInfo->CentreOnParent(wxHORIZONTAL);
        // The account line's top is 50 pixels below the animation's: at a height of 500 they are
        // at 250 and 200. Without an animation it keeps its created height.
        if (m_waitAnimation) m_accountInfo->Move(m_accountInfo->GetPosition().x, size.y / 2);
    }
    if (m_cancelButton) m_cancelButton->CentreOnParent(wxHORIZONTAL);
    // Must follow the account line's move, since the cause line is placed from its bottom edge.
    // Only the button's vertical position changes here, so its centring above survives.
    PlaceStatus();
    if (m_bottomLink) {
        const wxRect link = m_bottomLink->GetRect();
        m_bottomLink->SetSize(link.x, size.y - 30, link.width, link.height, wxSIZE_AUTO);
    }
    Refresh();
    event.Skip();
}

void DaxWaitPanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DaxFrmLogin::DrawBackground(dc, GetClientRect());
}

void DaxWaitPanel::OnEraseBackground(wxEraseEvent& event) {
    if (wxDC* dc = event.GetDC()) DaxFrmLogin::DrawBackground(*dc, GetClientRect());
}

/*
 * Builds and paints the page shown before sign-in and passes sign-in requests on to the login
 * panel it holds as a child. Create() binds the handlers, makes the link and the panel, then
 * registers with the tray manager and the event centre; the destructor takes both registrations
 * back. A login event or a direct call to Login() ends in the panel's DoLogin(). Paint and erase
 * events share one static routine that tiles nine skin bitmaps over the client area.
 */
#include "DaxFrmLogin.h"

#include <wx/dcclient.h>
#include <wx/intl.h>

#include "ClientEventTypes.h"
#include "DAXLoginDlg.h"
#include "DAXSetFrm.h"
#include "DaxJabberEventCenter.h"
#include "DaxSkinResource.h"
#include "DaxTaskBarManager.h"
#include "SettingsPage.h"
#include "wxLinkText.h"

wxIMPLEMENT_DYNAMIC_CLASS(DaxFrmLogin, DaxPanelBase);

namespace {
const int ID_SETTINGS_LINK = 10083;
const int ID_LOGIN_DLG = 10000;
// Row by row from the top left: DrawBackground() picks the pieces by their index here, so the
// order must stay as it is.
const char* const kPieces[9] = {"loginfrm_background_topleft", "loginfrm_background_topcenter",
                                 "loginfrm_background_topright", "loginfrm_background_left",
                                 "loginfrm_background_center", "loginfrm_background_right",
                                 "loginfrm_background_btmleft", "loginfrm_background_btmcenter",
                                 "loginfrm_background_btmright"};
}  // namespace

DaxFrmLogin::DaxFrmLogin() {
    Init();
}

// The size asked for is ignored: a page made this way starts at 225 by 500. Two-step creation
// through Create() uses the size it is given.
DaxFrmLogin::DaxFrmLogin(wxWindow* parent, int id, const wxPoint& pos, const wxSize& /*size*/, long style) {
    Init();
    Create(parent, id, pos, wxSize(225, 500), style);
}

DaxFrmLogin::~DaxFrmLogin() {
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    DaxTaskBarManager::GetInstance()->ForgetWindow(this);
}

void DaxFrmLogin::Init() {
    m_loginDlg = nullptr;
    m_settingsLink = nullptr;
}

bool DaxFrmLogin::Create(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style) {
    if (!DaxPanelBase::Create(parent, id, pos, size, style, "panel")) return false;
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    // Bound before the controls exist, so a size event may come while both pointers are still
    // null; OnSize() tests them for that.
    BindEvents();
    CreateControls();
    Centre(wxBOTH);
    DaxTaskBarManager::GetInstance()->RegisterLoginPanel(this);
    DaxJabberEventCenter::GetInstance()->Register(this, talEVT_CLIENT_LOGIN, "DaxFrmLogin", "talEVT_CLIENT_LOGIN");
    return true;
}

void DaxFrmLogin::BindEvents() {
    Bind(wxEVT_SIZE, &DaxFrmLogin::OnSize, this);
    Bind(wxEVT_PAINT, &DaxFrmLogin::OnPaint, this);
    Bind(wxEVT_COMMAND_BUTTON_CLICKED, &DaxFrmLogin::OnStaticLinkButton, this, ID_SETTINGS_LINK);
    Bind(wxEVT_ERASE_BACKGROUND, &DaxFrmLogin::OnEraseBackground, this);
    Bind(talEVT_CLIENT_LOGIN, &DaxFrmLogin::OnCommandLogin, this);
}

void DaxFrmLogin::CreateControls() {
    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    m_settingsLink = new wxLinkText(this, ID_SETTINGS_LINK, _("Server Settings"), wxPoint(10, 25), wxDefaultSize,
                                    wxBORDER_NONE | wxTRANSPARENT_WINDOW | wxTAB_TRAVERSAL, "staticText");
    m_settingsLink->SetBackgroundColour(skin->GetColour("ServerLinkCol"));
    const wxColour linkColour = skin->GetColour("serverlink_fgcolour");
    if (linkColour.IsOk()) m_settingsLink->SetNormalColour(linkColour);

    m_loginDlg = new DAXLoginDlg(this, ID_LOGIN_DLG, "DAXLoginDlg", wxDefaultPosition, wxSize(190, 320),
                                 wxTRANSPARENT_WINDOW | wxTAB_TRAVERSAL);
    m_loginDlg->Move(20, 80);
    m_loginDlg->Hide();
}

// Differs from OnCommandLogin() only in the second argument of DoLogin(): false here, true for a
// login that came as an event.
void DaxFrmLogin::Login() {
    if (m_loginDlg) m_loginDlg->DoLogin(true, false);
}

void DaxFrmLogin::OnCommandLogin(wxCommandEvent&) {
    if (m_loginDlg) m_loginDlg->DoLogin(true, true);
}

void DaxFrmLogin::ShowSet() {
    talvix::shell::ShowSettingsPage(DAXSetFrm::PAGE_SYSTEM, talvix::shell::SettingsPlacement::AsItIs);
}

void DaxFrmLogin::OnStaticLinkButton(wxCommandEvent&) {
    ShowSet();
}

void DaxFrmLogin::DrawBg(wxDC& dc) {
    DrawBackground(dc, GetClientRect());
}

void DaxFrmLogin::DrawBackground(wxDC& dc, const wxRect& client) {
    wxBitmap piece[9];
    for (int i = 0; i < 9; ++i) {
        piece[i] = DaxSkinResource::GetInstance()->GetBitmap(kPieces[i]);
        if (!piece[i].IsOk()) return;
    }
    const wxBitmap& topLeft = piece[0];
    const wxBitmap& topCenter = piece[1];
    const wxBitmap& topRight = piece[2];
    const wxBitmap& left = piece[3];
    const wxBitmap& center = piece[4];
    const wxBitmap& right = piece[5];
    const wxBitmap& btmLeft = piece[6];
    const wxBitmap& btmCenter = piece[7];
    const wxBitmap& btmRight = piece[8];

    const int L = client.x;
    const int T = client.y;
    // Last column and row inside the area, not one past it: a width of 225 from x 0 gives R = 224.
    const int R = L + client.width - 1;
    const int B = T + client.height - 1;

    // Thousands of small tiles a paint: each drawn straight, not through a
    // memory DC selected for it (a graphics context made per tile, seconds
    // a paint in a sanitized build, where the wait page never got idle).
    auto blit = [&](const wxBitmap& bmp, int x, int y) { dc.DrawBitmap(bmp, x, y, false); };

    // Top row.
    const int cT = (R - L - topCenter.GetWidth()) / 2;
    // With R = 224 and a centre piece 24 wide, cT is 100: left tiles start at 0 and go on while x
    // < 100, then the centre piece covers what the last of them overran.
    int x = L;
    for (; x < cT; x += topLeft.GetWidth()) blit(topLeft, x, T);
    blit(topCenter, cT, T);
    for (x = cT + topCenter.GetWidth(); x < R; x += topRight.GetWidth()) blit(topRight, x, T);

    // Middle band in rows of the side pieces' height.
    const int yB = B - btmCenter.GetHeight();
    const int cM = (R - L - center.GetWidth()) / 2;
    int columnX = L;
    for (int y = T + topRight.GetHeight(); y < yB; y += left.GetHeight()) {
        for (x = L; x < cM; x += left.GetWidth()) blit(left, x, y);
        // Where the left tiles really ended, which may be past cM: with cM = 100 and tiles 30 wide
        // they start at 0, 30, 60 and 90, so the centre column begins at 120.
        columnX = x;
    }
    for (int y = T + topRight.GetHeight(); y < yB; y += center.GetHeight()) blit(center, columnX, y);
    for (int y = T + topRight.GetHeight(); y < yB; y += right.GetHeight()) {
        for (x = columnX + center.GetWidth(); x < R; x += right.GetWidth()) blit(right, x, y);
    }

    // Bottom row.
    const int cB = (R - L - btmCenter.GetWidth()) / 2;
    // Drawn last, since the middle rows may run past yB and this row paints over the excess.
    for (x = L; x < cB; x += btmLeft.GetWidth()) blit(btmLeft, x, yB);
    blit(btmCenter, cB, yB);
    for (x = cB + btmCenter.GetWidth(); x < R; x += btmRight.GetWidth()) blit(btmRight, x, yB);
}

void DaxFrmLogin::OnPaint(wxPaintEvent&) {
    // GTK sends no erase event to a window that paints its own background,
    // so the background is drawn here as well.
    wxPaintDC dc(this);
    DrawBg(dc);
}

void DaxFrmLogin::OnEraseBackground(wxEraseEvent& event) {
    if (wxDC* dc = event.GetDC()) {
        DrawBg(*dc);
    } else {
        wxClientDC client(this);
        DrawBg(client);
    }
}

void DaxFrmLogin::OnSize(wxSizeEvent& event) {
    const wxSize size = GetClientSize();
    if (m_settingsLink) {
        const wxRect link = m_settingsLink->GetRect();
        // Only the height counts: the link keeps its x and size, and its top sits 30 pixels above
        // the bottom edge, at y 470 for a height of 500.
        m_settingsLink->SetSize(link.x, size.y - 30, link.width, link.height, wxSIZE_AUTO);
    }
    // Centred across: a client width of 225 and a panel width of 190 give x = 17, the half pixel
    // being dropped.
    if (m_loginDlg) m_loginDlg->LayoutControls(wxPoint((size.x - m_loginDlg->GetSize().x) / 2, 159));
    Refresh();
    event.Skip();
}

wxBitmap DaxFrmLogin::GetBitmapResource(const wxString&) {
    return wxNullBitmap;
}

wxIcon DaxFrmLogin::GetIconResource(const wxString&) {
    return wxNullIcon;
}

bool DaxFrmLogin::ShowToolTips() {
    return true;
}

void DaxFrmLogin::ChangeLoginBtnLabel() {}

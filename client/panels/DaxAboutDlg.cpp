/*
 * Shows the About dialog, whose texts come from an ini file in the folder of the selected
 * language. The constructor builds the controls, fits the window around them and registers it with
 * the skin engine, the window manager and the event centre; the destructor takes this back.
 * Painting does more than draw: it reads the ini file, and it fills and shows the web link, which
 * stays hidden until then. The address found there is kept in m_webSite for the click handler.
 */
#include "DaxAboutDlg.h"

#include <wx/dcbuffer.h>

#include "BrowserAddress.h"
#include "DaxBaseShowSetting.h"
#include "DaxJabberEventCenter.h"
#include "DaxSkinResource.h"
#include "DaxWindowManager.h"
#include "FoundationFiles.h"
#include "LanguageHandler.h"
#include "QBitmapButton.h"
#include "QuitEventTypes.h"
#include "SkinButtonImages.h"
#include "SkinWindowEngine.h"
#include "wxIniFileEx.h"
#include "wxLinkText.h"

wxIMPLEMENT_DYNAMIC_CLASS(DaxAboutDlg, wxDialog);

namespace {
// Has to match the section name in the ini file letter for letter, so the spelling must stay as it
// is.
const char kInfoSection[] = "INFOMATION";
}  // namespace

DaxAboutDlg::DaxAboutDlg(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize& size,
                         long style)
    : wxDialog(parent, id, title, pos, size, style, "dialog") {
    m_link = new wxLinkText(this, ID_WEBSITE, "http://", wxPoint(20, 185), wxSize(100, 18),
                            wxBORDER_NONE | wxTRANSPARENT_WINDOW | wxTAB_TRAVERSAL, "staticText");
    const wxColour blue(0, 0, 255);
    m_link->SetNormalColour(blue);
    m_link->SetMouseOverColour(blue);
    m_link->SetMousePressedColour(blue);
    m_link->Hide();

    DaxSkinResource* skin = DaxSkinResource::GetInstance();
    const wxBitmap publicBtn = skin->GetBitmap("PublicBtn");
    m_ok = new QBitmapButton(this, ID_OK, publicBtn, wxPoint(307, 220),
                             publicBtn.IsOk() ? publicBtn.GetSize() : wxSize(0, 0), wxBU_AUTODRAW, wxDefaultValidator,
                             "button");
    SetPublicButtonImages(m_ok);
    m_ok->SetLabel(_("OK"));
    SetAffirmativeId(ID_OK);  // OK ends the dialog through the default handling

    const wxString product = DaxBaseShowSetting::GetInstance()->GetShowContent("icontip");
    if (!product.empty()) SetTitle(_("About") + product);

    // The skin's button may be larger than the layout's room for it: the dialog grows to hold it.
    wxSize need = GetClientSize();
    const int margin = 8;
    for (const wxWindow* child : GetChildren()) {
        // GetRight and GetBottom name the last pixel inside the child, hence the 1 before the
        // margin. A button of 80 by 30 at (307, 220) ends at 386 and 249, so the client area must
        // be at least 395 by 258. IncTo only enlarges, and the hidden link counts too.
        const wxRect r = child->GetRect();
        need.IncTo(wxSize(r.GetRight() + 1 + margin, r.GetBottom() + 1 + margin));
    }
    if (need != GetClientSize()) SetClientSize(need);

    const wxColour background = skin->GetColour("aboutdlg_background_color");
    SetBackgroundColour(background.IsOk() ? background : wxColour(230, 238, 246));
    SkinWindowEngine::Get()->Attach(this, "About_Frame", 2, 0);
    SkinWindowEngine::Get()->KeepContentSize(this);
    DaxWindowManager::Get()->Register(this);
    DaxJabberEventCenter::GetInstance()->Register(this, cltEVT_TALVIX_CLOSED, "DaxAboutDlg", "cltEVT_TALVIX_CLOSED");

    // wxAutoBufferedPaintDC in OnPaint requires this style; the paint handler then has to fill the
    // whole background itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &DaxAboutDlg::OnPaint, this);
    Bind(wxEVT_BUTTON, &DaxAboutDlg::OnWebSite, this, ID_WEBSITE);
    Bind(cltEVT_TALVIX_CLOSED, &DaxAboutDlg::OnClientClosed, this);
}

DaxAboutDlg::~DaxAboutDlg() {
    if (!m_ok) return;  // made by class name: no window
    // Taken back in the reverse order of the constructor.
    DaxJabberEventCenter::GetInstance()->UnRegister(this, -1);
    DaxWindowManager::Get()->UnRegister(this);
    SkinWindowEngine::Get()->Detach(this);
}

// Worked out at each call, so a change of language shows at the next paint.
wxString DaxAboutDlg::InformationFilePath() {
    LanguageHandler* languages = LanguageHandler::GetInstance();
    const wxString folder = languages->GetLanguageLocal(languages->GetSelected());
    return daxfoundation::GetInstallFolder() + "/" + folder + "/rc/Infomation.ini";
}

void DaxAboutDlg::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    const wxBitmap background = DaxSkinResource::GetInstance()->GetBitmap("dax_about_dlg_background");
    if (background.IsOk()) dc.DrawBitmap(background, 0, 0, false);

    const wxIniFileEx info(InformationFilePath());
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString name = info.GetString(kInfoSection, "ExeName");
    dc.DrawText(name, 20, 125);
    // The font must be set before the name is measured. The 26 is the left edge of 20 plus a gap
    // of 6: a name 60 pixels wide ends at 80 and the version starts at 86.
    dc.DrawText(info.GetString(kInfoSection, "Version"), dc.GetTextExtent(name).x + 26, 125);
    dc.DrawText(info.GetString(kInfoSection, "Description"), 20, 145);
    dc.DrawText(info.GetString(kInfoSection, "Copyright"), 20, 165);

    const wxString site = info.GetString(kInfoSection, "WebSite");
    if (m_link && !site.empty()) {
        // Changing the link can cause another paint, so it is touched only when its text differs
        // or it is still hidden.
        if (site != m_link->GetLabel() || !m_link->IsShown()) {
            m_link->SetLabel(site, true);
            m_link->Show();
        }
        m_webSite = site;
    }
}

void DaxAboutDlg::OnWebSite(wxCommandEvent&) {
    // Only web addresses open: the file is the deployment's, not the user's.
    if (!m_webSite.empty()) BrowserAddress::OpenInDesktopBrowser(m_webSite);
}

void DaxAboutDlg::OnClientClosed(wxCommandEvent& event) {
    event.Skip();
    // EndModal is valid only while the dialog runs modally. ID_CLOSED lets the caller of ShowModal
    // tell this end from a click on OK.
    if (IsModal()) EndModal(ID_CLOSED);
}

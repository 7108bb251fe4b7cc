/*
 * Stacks a caption strip over a column of shortcut items and lets clicks in either reach the
 * parent as DaxShortCutEvent. A click on the caption link arrives as a button event at the border,
 * is sent again as a shortcut event and climbs to this pane, which shows or hides the column
 * before passing it on. Item clicks come up from the column already converted and only pass
 * through.
 */
#include "DaxMainShortCut.h"

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/xml/xml.h>

#include "DaxBorder.h"
#include "DaxShortCutEvent.h"
#include "DaxShortCutPanel.h"
#include "DaxTabManager.h"
#include "FoundationFiles.h"
#include "wxLinkText.h"

namespace {

// Yields an invalid bitmap for an empty path, a missing file or one that does not load as BMP;
// wxLogNull keeps the toolkit from reporting the failed load to the user.
wxBitmap LoadBmp(const wxString& path) {
    wxLogNull quiet;
    if (path.empty() || !wxFileName::FileExists(path)) return wxBitmap();
    wxBitmap bitmap;
    if (!bitmap.LoadFile(path, wxBITMAP_TYPE_BMP)) return wxBitmap();
    return bitmap;
}

}  // namespace

wxString DaxMainShortCut::ResolvePicturePath(const wxString& path) {
    // An empty path stays empty, so that LoadBmp sees there is no picture instead of getting the
    // install folder's own path.
    if (path.empty()) return path;
    wxFileName name(path);
    if (name.IsAbsolute()) return path;
    name.MakeAbsolute(daxfoundation::GetInstallFolder());
    return name.GetFullPath();
}

DaxMainShortCut::DaxMainShortCut(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size, long style,
                                 const wxString&)
    : wxPanel(parent, id, pos, size, style) {
    wxLogNull quiet;
    m_border = new DaxBorder(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, DaxBorder::BorderAll);
    m_caption = new wxLinkText(m_border, wxID_ANY, _("More..."), wxDefaultPosition, wxDefaultSize,
                               wxNO_BORDER | wxTRANSPARENT_WINDOW, "staticText");
    wxFileName more(daxfoundation::GetInstallFolder(), "more.bmp");
    more.AppendDir("locale");
    more.AppendDir("images");
    m_caption->SetBitmap(LoadBmp(more.GetFullPath()));
    m_border->SetWindow(m_caption);
    m_border->SetBorderColour(wxColour(122, 138, 191), true);
    m_border->SetBorderStyle(DaxBorder::BorderBottom);
    // The caption link reports its clicks to the caption frame.
    m_border->Bind(wxEVT_BUTTON, &DaxMainShortCut::OnCaptionButton, this);
    m_panel = new DaxShortCutPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "panel");
    m_panel->Show();

    Bind(wxEVT_SIZE, &DaxMainShortCut::OnSize, this);
    Bind(wxEVT_SHORTCUT_BUTTON_CLICKED, &DaxMainShortCut::OnShortCut, this);
}

// Entries go in one by one through CreateShortCut, so a key that occurs twice leaves only the
// later entry. The new items get their places with the column's next size event.
bool DaxMainShortCut::LoadFile(const wxString& path) {
    wxList orders;
    GetShortCutOrders(orders);
    wxLogNull quiet;
    wxXmlDocument doc;
    if (!wxFileName::FileExists(path) || !doc.Load(path, "UTF-8") || !doc.GetRoot()) return false;
    for (wxXmlNode* child = doc.GetRoot()->GetChildren(); child; child = child->GetNext()) {
        const wxString key = child->GetAttribute("key", wxString());
        const wxString label = child->GetAttribute("label", wxString());
        const wxString bitmap = child->GetAttribute("bitmap", wxString());
        const long order = DaxTabManager::GetInstance()->GetShortCutAttr(key);
        CreateShortCut(key, order, label, LoadBmp(ResolvePicturePath(bitmap)));
    }
    return true;
}

long DaxMainShortCut::CreateShortCut(const wxString& key, long order, const wxString& label,
                                     const wxBitmap& bitmap) {
    return m_panel->CreateShortCut(key, order, label, bitmap);
}

void DaxMainShortCut::Collapse() {
    if (m_panel) m_panel->Hide();
}

void DaxMainShortCut::Expand() {
    if (m_panel) m_panel->Show();
}

bool DaxMainShortCut::IsCollapsed() const {
    // IsShown tests the column's own flag, so a hidden parent does not make the pane count as
    // collapsed.
    return !m_panel || !m_panel->IsShown();
}

void DaxMainShortCut::OnSize(wxSizeEvent& event) {
    if (!m_panel) return;
    // A 200 by 300 pane with a 20 pixel caption gets a 200 by 20 strip and a 200 by 280 column at
    // y 20.
    const wxSize size = event.GetSize();
    const int caption = GetCaptionHeight();
    const wxPoint at = m_border->GetPosition();
    m_border->SetSize(at.x, at.y, size.x, caption);
    m_panel->Move(0, caption);
    m_panel->SetSize(size.x, size.y - caption);
}

void DaxMainShortCut::OnShortCut(DaxShortCutEvent& event) {
    if (event.IsCaptionClicked()) {
        if (IsCollapsed())
            Expand();
        else
            Collapse();
    }
    event.Skip();  // on to the parent
}

void DaxMainShortCut::OnCaptionButton(wxCommandEvent&) {
    // Command events propagate from the border to its parent, so OnShortCut has toggled the column
    // by the time ProcessEvent returns.
    DaxShortCutEvent caption(wxEVT_SHORTCUT_BUTTON_CLICKED, m_border->GetId());
    caption.SetEventObject(m_border);
    caption.SetCaptionClicked();
    caption.SetCollapse(false);
    m_border->GetEventHandler()->ProcessEvent(caption);
}

/*
 * Runs a modal dialog in which a picture is loaded into a crop view and the result is taken from a
 * small preview control. Both ways of making it go through Create, which builds the controls once
 * the window exists. OnLoadImage feeds the chosen file to the view, which was given the preview at
 * construction; OnOK copies the preview's bitmap and OnExit clears the result, so the caller reads
 * GetBitmap after the modal run.
 */
#include "DaxUserHeadSelect.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "DaxBmpPanel.h"
#include "DaxFileDialog.h"
#include "DaxSkinResource.h"

wxIMPLEMENT_DYNAMIC_CLASS(DaxUserHeadSelect, wxDialog);

namespace {
const wxSize kDialogSize(550, 420);
}

DaxUserHeadSelect::DaxUserHeadSelect() = default;

DaxUserHeadSelect::DaxUserHeadSelect(wxWindow* parent, int id, const wxString& title, const wxPoint& pos,
                                     const wxSize& size, long style)
    : wxDialog(parent, id, title, pos, kDialogSize, style) {
    Create(parent, id, title, pos, size, style);
}

bool DaxUserHeadSelect::Create(wxWindow* parent, int id, const wxString& title, const wxPoint& pos, const wxSize&,
                               long style) {
    // A handle exists when the full constructor ran, as its base already made the window; only a
    // default-constructed dialog creates it here.
    if (!GetHandle() && !wxDialog::Create(parent, id, title, pos, kDialogSize, style)) return false;
    CreateControls();
    Centre(wxBOTH);
    return true;
}

void DaxUserHeadSelect::CreateControls() {
    auto* base = new wxPanel(this, wxID_ANY, wxPoint(0, 0), wxSize(550, 400), wxTAB_TRAVERSAL | wxNO_BORDER);
    auto* frame = new wxPanel(base, wxID_ANY, wxPoint(5, 10), wxSize(400, 340), wxTAB_TRAVERSAL | wxSUNKEN_BORDER);
    frame->SetBackgroundColour(*wxWHITE);
    new wxButton(base, ID_BROWSE, _("Browse..."), wxPoint(425, 10), wxSize(100, -1));
    new wxStaticText(this, wxID_STATIC, _("Please adjust image \nsize and position for\nyour photo image."),
                     wxPoint(420, 40));
    new wxStaticBox(this, wxID_STATIC, _("Preview"), wxPoint(415, 150), wxSize(120, 150));
    const wxBitmap standard = DaxSkinResource::GetInstance()->GetBitmap("defboyimage");
    // Without the skin bitmap the label reads 0*0, as an invalid bitmap must not be asked for its
    // size.
    const int sw = standard.IsOk() ? standard.GetWidth() : 0, sh = standard.IsOk() ? standard.GetHeight() : 0;
    new wxStaticText(this, wxID_STATIC, wxString::Format(_("Standard:%d*%d"), sw, sh), wxPoint(420, 310));
    new wxButton(base, ID_OK, _("OK"), wxPoint(340, 360));
    new wxButton(base, ID_CANCEL, _("Cancel"), wxPoint(440, 360));
    // The view takes this control as an argument, so it has to exist first. With the base panel at
    // 0,0 it ends at x 527 and y 292, within the preview box's 535 and 300.
    m_preview = new wxStaticBitmap(base, wxID_ANY, wxNullBitmap, wxPoint(427, 172), wxSize(100, 120));
    // The crop view is as large as its sunken frame; it centres itself in it.
    m_view = new DaxBmpPanel(m_preview, frame, ID_VIEW, frame->GetPosition(), frame->GetSize(),
                             wxTAB_TRAVERSAL | wxNO_BORDER);

    Bind(wxEVT_BUTTON, &DaxUserHeadSelect::OnLoadImage, this, ID_BROWSE);
    Bind(wxEVT_BUTTON, &DaxUserHeadSelect::OnExit, this, ID_CANCEL);
    Bind(wxEVT_BUTTON, &DaxUserHeadSelect::OnOK, this, ID_OK);
    Bind(wxEVT_LEFT_UP, [](wxMouseEvent&) {});
    Refresh();
}

void DaxUserHeadSelect::LoadImageW(const wxImage& image) {
    if (m_view) m_view->LoadImage(image);
}

// Widths below 1 count as 1, which avoids a division by zero. The product is formed in 64 bits,
// and the division drops the fraction: 100 wide at a ratio of 300 x 200 gives 20000 / 300 = 66.
int DaxUserHeadSelect::PreviewHeight(int previewWidth, int width, int height) {
    if (width < 1) width = 1;
    return std::max(1, static_cast<int>(static_cast<long long>(previewWidth) * height / width));
}

void DaxUserHeadSelect::SetBitmapScale(int width, int height) {
    if (width < 1) width = 1;
    if (m_preview) {
        const int pw = m_preview->GetSize().x;
        m_preview->SetSize(pw, PreviewHeight(pw, width, height));
    }
    if (m_view) m_view->SetScale(width, height);
}

void DaxUserHeadSelect::OnLoadImage(wxCommandEvent&) {
    DaxFileDialog dialog(this, _("File name:"), wxEmptyString, wxEmptyString, "Image files (*.bmp;*.jpg)|*.bmp;*.jpg",
                         wxFD_OPEN);
    dialog.Centre();
    // A cancelled dialog or an unreadable file returns before the view is touched, so the earlier
    // picture stays.
    if (dialog.ShowModal("SELECT_BITMAP") != wxID_OK) return;
    wxImage image;
    if (!image.LoadFile(dialog.GetPath(), wxBITMAP_TYPE_ANY)) return;
    m_view->LoadImage(image);
}

void DaxUserHeadSelect::OnOK(wxCommandEvent&) {
    m_bitmap = m_preview->GetBitmap();
    EndModal(wxID_OK);
}

void DaxUserHeadSelect::OnExit(wxCommandEvent&) {
    m_bitmap = wxNullBitmap;
    EndModal(wxID_CANCEL);
}

/*
 * Builds a fixed-size message box from skin buttons, a stock picture and wrapped text, and runs it
 * without a modal loop. The constructor attaches the skin and lays everything out; ShowModeless
 * then blocks the other windows. Button clicks and close requests both finish in End, which keeps
 * the result, lifts the block and destroys the frame, so the frame must live on the heap.
 */
#include "DaxMessageBoxFrame.h"

#include <wx/artprov.h>
#include <wx/panel.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include "SkinWindowEngine.h"

namespace {

const wxSize kPanelSize(360, 150);
const int kButtonWidth = 76;
const int kButtonGap = 8;
const int kMargin = 12;

// An empty id stands for no picture; CreateControls then leaves the icon out and starts the text
// further left.
wxArtID ArtOf(DaxMessageBox_Icon icon) {
    switch (icon) {
    case DaxMB_IconInformation: return wxART_INFORMATION;
    case DaxMB_IconWarning: return wxART_WARNING;
    case DaxMB_IconError: return wxART_ERROR;
    case DaxMB_IconQuestion: return wxART_QUESTION;
    case DaxMB_IconNone: break;
    }
    return wxArtID();
}

wxString LabelOf(int id) {
    switch (id) {
    case DaxMessageBoxFrame::ID_OK: return _("OK");
    case DaxMessageBoxFrame::ID_CANCEL: return _("Cancel");
    case DaxMessageBoxFrame::ID_YES: return _("Yes");
    case DaxMessageBoxFrame::ID_NO: return _("No");
    }
    return wxString();
}

}  // namespace

DaxMessageBoxFrame::DaxMessageBoxFrame(wxWindow* parent, const wxString& message, const wxString& caption,
                                       DaxMessageBox_Style style, DaxMessageBox_Icon icon)
    : wxFrame(parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxSTAY_ON_TOP),
      m_style(style),
      m_icon(icon),
      m_caption(caption),
      m_message(message) {
    SkinWindowEngine::Get()->Attach(this, "DaxMessageBox_Dlg", 2, 0);
    CreateControls();
    Bind(wxEVT_BUTTON, &DaxMessageBoxFrame::OnButton, this);
    Bind(wxEVT_CLOSE_WINDOW, &DaxMessageBoxFrame::OnClose, this);
}

DaxMessageBoxFrame::~DaxMessageBoxFrame() {
    SkinWindowEngine::Get()->Detach(this);
}

std::vector<int> DaxMessageBoxFrame::ButtonsOf(DaxMessageBox_Style style) {
    switch (style) {
    case DaxMB_OKCancel: return {ID_OK, ID_CANCEL};
    case DaxMB_YesNo: return {ID_YES, ID_NO};
    case DaxMB_YesNoCancel: return {ID_YES, ID_NO, ID_CANCEL};
    case DaxMB_OK: break;
    }
    // DaxMB_OK and any value outside the enumeration give a lone OK button, so the box can still
    // be answered.
    return {ID_OK};
}

void DaxMessageBoxFrame::CreateControls() {
    m_panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    m_renderer.SetWindow(m_panel, "DaxMessageBox_Panel", 7);
    // Hides all four first; this loop and the range test in OnButton need the ids to stay
    // consecutive.
    for (int id = ID_OK; id <= ID_NO; ++id)
        if (SkinButton* button = m_renderer.GetSkinButton(id)) button->Show(false);

    // The buttons of the style, right-aligned in the skin's button row, with
    // their texts translated.
    const std::vector<int> ids = ButtonsOf(m_style);
    // Buttons are placed from the right edge inwards: with two 76 pixel buttons, Cancel starts at
    // 360 - 12 - 76 = 272 and OK at 272 - 8 - 76 = 188.
    int x = kPanelSize.x - kMargin;
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        SkinButton* button = m_renderer.GetSkinButton(*it);
        if (!button) continue;
        wxRect rect = button->GetRect();
        x -= rect.width > 0 ? rect.width : kButtonWidth;
        rect.x = x;
        button->SetRect(rect);
        button->SetText(LabelOf(*it));
        button->Show(true);
        x -= kButtonGap;
    }

    int textLeft = kMargin + 8;
    const wxArtID art = ArtOf(m_icon);
    if (!art.empty()) {
        const wxBitmap picture = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX, wxSize(32, 32));
        auto* icon = new wxStaticBitmap(m_panel, wxID_ANY, picture, wxPoint(kMargin + 8, 22), wxSize(32, 32));
        icon->SetName("messagebox_icon");
        textLeft += 32 + kMargin;
    }
    auto* text = new wxStaticText(m_panel, wxID_ANY, m_message, wxPoint(textLeft, 22));
    text->SetName("messagebox_text");
    // With an icon the text starts at 20 + 32 + 12 = 64 and wraps at 276 pixels; without one it
    // starts at 20 and wraps at 320.
    text->Wrap(kPanelSize.x - textLeft - kMargin - 8);

    SetClientSize(kPanelSize);
    m_panel->SetSize(kPanelSize);
}

void DaxMessageBoxFrame::ShowModeless() {
    // Like the toolkit's application-modal dialogs, but the caller is not held:
    // the disabler lives as long as the box.
    m_disabler = std::make_unique<wxWindowDisabler>(this);
    CentreOnParent();
    Show(true);
}

void DaxMessageBoxFrame::OnButton(wxCommandEvent& event) {
    const int id = event.GetId();
    if (id >= ID_OK && id <= ID_NO) {
        End(id);
        return;
    }
    event.Skip();
}

void DaxMessageBoxFrame::OnClose(wxCloseEvent&) {
    End(0);
}

void DaxMessageBoxFrame::End(int result) {
    // The first button to end the box wins; a later call cannot overwrite its id.
    if (m_result == 0) m_result = result;
    // The other windows are enabled again before Destroy, since a top-level window may be deleted
    // only later and they would stay disabled until then.
    m_disabler.reset();
    Destroy();
}

/*
 * Shows the capture's tool buttons and turns their clicks into calls on the ScreenDlg parent.
 * BitmapPanelRenderer draws the skin and holds the button states, while this class keeps at most
 * one drawing tool selected and shows the colour panel along with it. ShowNear places the bar
 * first and then the colour panel relative to it.
 */
#include "ScreenToolbarPanel.h"

#include <wx/dcclient.h>

#include "BitmapPanelRenderer.h"
#include "DaxSkinResource.h"
#include "ScreenColourPanel.h"
#include "ScreenDlg.h"
#include "ScreenGeometry.h"

ScreenToolbarPanel::ScreenToolbarPanel(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(238, 26), wxTAB_TRAVERSAL | wxNO_BORDER),
      m_renderer(std::make_unique<BitmapPanelRenderer>()) {
    SetBackgroundColour(DaxSkinResource::GetInstance()->GetColour("screentoolbar_bg_color"));
    // Created on the parent, not on this bar, so it can lie below the bar without being clipped by
    // it.
    m_colourPanel = new ScreenColourPanel(parent);
    m_colourPanel->Hide();
    m_renderer->SetWindow(this, "screen_cut_toolbar", 7);
    Bind(wxEVT_BUTTON, &ScreenToolbarPanel::OnButton, this, 1001, 1008);
    // Bound after the renderer's handler, so it runs first and draws the frame over the skin.
    Bind(wxEVT_PAINT, &ScreenToolbarPanel::OnPaint, this);
}

// Defined here because the unique_ptr needs the full BitmapPanelRenderer type to delete it, and
// the header only declares that class.
ScreenToolbarPanel::~ScreenToolbarPanel() = default;

void ScreenToolbarPanel::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    if (!dc.IsOk()) return;
    // The event is not skipped and so goes no further; the skin has to be rendered from here.
    m_renderer->Render(dc, GetClientSize());  // the skin's background and buttons
    dc.SetPen(wxPen(wxColour(126, 144, 164), 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
}

void ScreenToolbarPanel::OnButton(wxCommandEvent& event) {
    auto* dialog = dynamic_cast<ScreenDlg*>(GetParent());
    if (!dialog) return;
    // The skin engine holds the pointer while a button is down; give it back
    // before the button's action redraws the capture.
    if (HasCapture()) ReleaseMouse();
    const int id = event.GetId();
    switch (id) {
        case 1001:
        case 1002:
        case 1003:
        case 1004: {
            SkinButton* button = m_renderer->GetSkinButton(id);
            // Pressing the selected tool again switches drawing off: shape 0 is Shape::kNone.
            if (button && button->IsSelected()) {
                dialog->SetCurrentShape(0);
                button->SetSelect(false, true);
                m_colourPanel->Hide();
                break;
            }
            // Clears all four tools before one is selected, which keeps them exclusive.
            for (int tool = 1001; tool <= 1004; ++tool)
                if (SkinButton* other = m_renderer->GetSkinButton(tool)) other->SetSelect(false, true);
            // Tool ids follow Shape::Kind: 1003 gives 3, kText, which is also the id that turns on
            // text mode below.
            dialog->SetCurrentShape(id - 1000);
            if (button) button->SetSelect(true, true);
            m_colourPanel->Show();
            m_colourPanel->SetTextMode(id == 1003);
            break;
        }
        case 1005: dialog->UnDoShape(); break;
        case 1006: dialog->SavePics(); break;
        case 1007: dialog->Cancel(); break;
        case 1008: dialog->Complete(); break;
        default: break;
    }
}

void ScreenToolbarPanel::ShowNear(int show, const wxRect* selection) {
    Show(show != 0);
    // Hiding affects the bar alone; the colour panel keeps its state.
    if (!show) return;
    if (!selection) {
        Move(0, 0);
        return;
    }
    const wxPoint at = screencapture::ToolbarPosition(*selection, GetSize(), m_colourPanel->GetSize(),
                                                      GetParent()->GetClientSize().y);
    Move(at);
    // Two pixels below the bar: a 26 pixel high bar at y 500 puts the panel at 528.
    m_colourPanel->Move(at.x, at.y + GetSize().y + 2);
}

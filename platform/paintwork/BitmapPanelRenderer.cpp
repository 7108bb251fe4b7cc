#include "BitmapPanelRenderer.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "SkinPicture.h"
#include "SkinWindowEngine.h"

using namespace talvix::paint;

bool BitmapPanelRenderer::SetWindow(wxWindow* panel, const wxString& name, int mode) {
    if (!panel) return false;
    if (m_window) {
        m_window->Unbind(wxEVT_PAINT, &BitmapPanelRenderer::OnPaint, this);
        m_window->Unbind(wxEVT_ERASE_BACKGROUND, &BitmapPanelRenderer::OnErase, this);
        m_window->Unbind(wxEVT_MOTION, &BitmapPanelRenderer::OnMotion, this);
        m_window->Unbind(wxEVT_LEFT_DOWN, &BitmapPanelRenderer::OnLeftDown, this);
        m_window->Unbind(wxEVT_LEFT_DCLICK, &BitmapPanelRenderer::OnLeftDown, this);
        m_window->Unbind(wxEVT_LEFT_UP, &BitmapPanelRenderer::OnLeftUp, this);
        m_window->Unbind(wxEVT_LEAVE_WINDOW, &BitmapPanelRenderer::OnLeave, this);
        m_window->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &BitmapPanelRenderer::OnCaptureLost, this);
    }
    m_window = panel;
    m_buttons.clear();
    m_points.clear();
    m_hover = m_pressed = nullptr;

    const PanelDesc* desc = SkinWindowEngine::Get()->FindPanel(name);
    if (desc) {
        m_colour = desc->colour;
        m_background = LoadSkinPicture(desc->background, wxColour());
        m_stretch = desc->stretch;
        m_headerColour = desc->headerColour;
        m_headerHeight = desc->headerHeight;
        for (const ButtonDesc& button : desc->buttons) {
            m_buttons.push_back(std::make_unique<SkinButton>(button));
            m_buttons.back()->SetOwner(panel);
        }
        m_points = desc->points;
    }
    // Bound with this renderer as the sink: wx drops the bindings when it goes away.
    panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
    panel->Bind(wxEVT_PAINT, &BitmapPanelRenderer::OnPaint, this);
    panel->Bind(wxEVT_ERASE_BACKGROUND, &BitmapPanelRenderer::OnErase, this);
    panel->Bind(wxEVT_MOTION, &BitmapPanelRenderer::OnMotion, this);
    panel->Bind(wxEVT_LEFT_DOWN, &BitmapPanelRenderer::OnLeftDown, this);
    panel->Bind(wxEVT_LEFT_DCLICK, &BitmapPanelRenderer::OnLeftDown, this);
    panel->Bind(wxEVT_LEFT_UP, &BitmapPanelRenderer::OnLeftUp, this);
    panel->Bind(wxEVT_LEAVE_WINDOW, &BitmapPanelRenderer::OnLeave, this);
    panel->Bind(wxEVT_MOUSE_CAPTURE_LOST, &BitmapPanelRenderer::OnCaptureLost, this);
    panel->Refresh();
    return desc != nullptr;
}

void BitmapPanelRenderer::Render(wxDC& dc, const wxSize& size) const {
    wxColour fill = m_colour;
    if (!fill.IsOk() && m_window) fill = m_window->GetBackgroundColour();
    if (!fill.IsOk()) fill = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(0, 0, size.x, size.y);
    if (m_headerColour.IsOk() && m_headerHeight > 0) {
        dc.SetBrush(wxBrush(m_headerColour));
        dc.DrawRectangle(0, 0, size.x, m_headerHeight);
    }
    if (m_background.IsOk()) {
        if (m_stretch && m_background.GetWidth() != size.x && size.x > 0) {
            wxImage image = m_background.ConvertToImage();
            image.Rescale(size.x, m_background.GetHeight(), wxIMAGE_QUALITY_BILINEAR);
            dc.DrawBitmap(wxBitmap(image), 0, 0, false);
        } else {
            dc.DrawBitmap(m_background, 0, 0, false);
        }
    }
    for (const auto& button : m_buttons) button->Draw(dc);
}

void BitmapPanelRenderer::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(m_window);
    Render(dc, m_window->GetClientSize());
}

void BitmapPanelRenderer::OnErase(wxEraseEvent&) {
    // Everything is painted in OnPaint; erasing first would only flicker.
}

void BitmapPanelRenderer::SetHover(SkinButton* button) {
    if (button && !button->IsEnabled()) button = nullptr;
    if (button == m_hover) return;
    if (m_hover) m_hover->SetHover(false);
    m_hover = button;
    if (m_hover) m_hover->SetHover(true);
}

void BitmapPanelRenderer::OnMotion(wxMouseEvent& event) {
    SkinButton* button = HitTest(event.GetPosition());
    SetHover(button);
    if (m_pressed) m_pressed->SetPressed(button == m_pressed);
    event.Skip();
}

void BitmapPanelRenderer::OnLeftDown(wxMouseEvent& event) {
    SkinButton* button = HitTest(event.GetPosition());
    if (button && button->IsEnabled()) {
        m_pressed = button;
        m_pressed->SetPressed(true);
        if (!m_window->HasCapture()) m_window->CaptureMouse();
    }
    event.Skip();
}

void BitmapPanelRenderer::OnLeftUp(wxMouseEvent& event) {
    if (m_window->HasCapture()) m_window->ReleaseMouse();
    SkinButton* pressed = m_pressed;
    m_pressed = nullptr;
    if (!pressed) {
        event.Skip();
        return;
    }
    pressed->SetPressed(false);
    SkinButton* under = HitTest(event.GetPosition());
    if (under == pressed && pressed->IsEnabled() && pressed->IsShown()) {
        wxCommandEvent click(wxEVT_COMMAND_BUTTON_CLICKED, pressed->GetId());
        click.SetEventObject(m_window);
        m_window->GetEventHandler()->ProcessEvent(click);
    }
    event.Skip();
}

void BitmapPanelRenderer::OnLeave(wxMouseEvent& event) {
    SetHover(nullptr);
    if (m_pressed) m_pressed->SetPressed(false);
    event.Skip();
}

void BitmapPanelRenderer::OnCaptureLost(wxMouseCaptureLostEvent&) {
    if (m_pressed) m_pressed->SetPressed(false);
    m_pressed = nullptr;
}

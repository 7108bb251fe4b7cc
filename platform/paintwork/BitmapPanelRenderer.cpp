/*
 * Paints a skinned panel and runs its buttons, which are areas of the panel rather than windows.
 * SetWindow loads the description and binds the panel's events; painting then goes through Render,
 * while the mouse handlers track one hovered and one pressed button until a release over the
 * pressed one sends a click. FollowBottomEdge marks what belongs to the bottom band, and later
 * FitHeight calls move it and set the shift that DrawBackground uses.
 */
#include "BitmapPanelRenderer.h"

#include <algorithm>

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
        // Unbind must name the same method and sink as the Bind below; without it, setting the
        // same panel again would run each handler twice.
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
    m_bandTop = m_bandShift = 0;
    // The set, like the hover and pressed pointers, refers to buttons that m_buttons owned and has
    // just destroyed.
    m_bandButtons.clear();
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
    m_designPoints = m_points;
    // Bound with this renderer as the sink: wx drops the bindings when it goes away.
    panel->SetBackgroundStyle(wxBG_STYLE_PAINT);
    panel->Bind(wxEVT_PAINT, &BitmapPanelRenderer::OnPaint, this);
    panel->Bind(wxEVT_ERASE_BACKGROUND, &BitmapPanelRenderer::OnErase, this);
    panel->Bind(wxEVT_MOTION, &BitmapPanelRenderer::OnMotion, this);
    panel->Bind(wxEVT_LEFT_DOWN, &BitmapPanelRenderer::OnLeftDown, this);
    // wx reports the second press of a quick pair as a double click instead of another
    // button-down, so both go to one handler; otherwise the second of two fast clicks would be
    // lost.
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
    DrawBackground(dc, size);
    for (const auto& button : m_buttons) button->Draw(dc);
}

void BitmapPanelRenderer::DrawBackground(wxDC& dc, const wxSize& size) const {
    if (!m_background.IsOk()) return;
    wxBitmap picture = m_background;
    if (m_stretch && m_background.GetWidth() != size.x && size.x > 0) {
        wxImage image = m_background.ConvertToImage();
        // Only the width is scaled; the height stays, so the band's rows, counted in skin pixels,
        // still match.
        image.Rescale(size.x, m_background.GetHeight(), wxIMAGE_QUALITY_BILINEAR);
        picture = wxBitmap(image);
    }
    const int height = picture.GetHeight();
    if (m_bandTop <= 0 || m_bandShift == 0 || m_bandTop >= height) {
        dc.DrawBitmap(picture, 0, 0, false);
        return;
    }
    const int width = picture.GetWidth();
    // Above the band: cut where the band now starts, or its last row drawn
    // down to there.
    const int above = std::min(m_bandTop, m_bandTop + m_bandShift);
    // With m_bandTop 100 in a picture of 140 rows, a shift of -30 draws rows 0-69 and then rows
    // 100-139 from y 70. A shift of 20 draws rows 0-99, spreads row 99 over y 100-119 and starts
    // the band at 120.
    if (above > 0) dc.DrawBitmap(picture.GetSubBitmap(wxRect(0, 0, width, above)), 0, 0, false);
    if (m_bandShift > 0) {
        wxImage row = picture.GetSubBitmap(wxRect(0, m_bandTop - 1, width, 1)).ConvertToImage();
        row.Rescale(width, m_bandShift);
        dc.DrawBitmap(wxBitmap(row), 0, m_bandTop, false);
    }
    dc.DrawBitmap(picture.GetSubBitmap(wxRect(0, m_bandTop, width, height - m_bandTop)), 0, m_bandTop + m_bandShift,
                  false);
}

int BitmapPanelRenderer::DesignHeight() const {
    if (m_background.IsOk()) return m_background.GetHeight();
    int bottom = 0;
    for (const auto& button : m_buttons) bottom = std::max(bottom, button->GetRect().GetBottom() + 1);
    return bottom;
}

void BitmapPanelRenderer::FollowBottomEdge(int bandTop) {
    // Puts an earlier band back to shift 0 while its old top is still known, so the button
    // positions compared below are not displaced. The new band moves only at the next FitHeight.
    FitHeight(DesignHeight());
    m_bandTop = std::max(0, bandTop);
    m_bandButtons.clear();
    for (const auto& button : m_buttons)
        if (m_bandTop > 0 && button->GetRect().y >= m_bandTop) m_bandButtons.insert(button.get());
}

void BitmapPanelRenderer::FitHeight(int height) {
    if (m_bandTop <= 0) return;
    // Never above the band's own top: a panel lower than the rows above the
    // band loses the band's bottom, not what stands above it.
    const int shift = std::max(height - DesignHeight(), -m_bandTop);
    // With a background of 140 rows and m_bandTop 100, height 110 gives shift -30 and height 160
    // gives 20, so going from the first to the second moves the buttons by 50. Height 30 would
    // give -110 and is held at -100.
    const int delta = shift - m_bandShift;
    if (delta == 0) return;
    // Moved by the change only: where the panel has put a button of the band
    // itself stays relative to the band.
    for (SkinButton* button : m_bandButtons) {
        wxRect rect = button->GetRect();
        rect.y += delta;
        button->SetRect(rect);
    }
    for (auto& [id, point] : m_points) {
        // Unlike the buttons, a point is set from its position in the skin plus the whole shift,
        // which is why SetWindow keeps a copy in m_designPoints.
        const wxPoint design = m_designPoints.count(id) ? m_designPoints.at(id) : point;
        point.y = design.y >= m_bandTop ? design.y + shift : design.y;
    }
    m_bandShift = shift;
    if (m_window) m_window->Refresh();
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
    // Dragging off the held button shows it released, and dragging back shows it pressed again.
    if (m_pressed) m_pressed->SetPressed(button == m_pressed);
    event.Skip();
}

void BitmapPanelRenderer::OnLeftDown(wxMouseEvent& event) {
    SkinButton* button = HitTest(event.GetPosition());
    if (button && button->IsEnabled()) {
        m_pressed = button;
        m_pressed->SetPressed(true);
        // The capture brings the release to this panel even when it happens outside; otherwise
        // m_pressed would stay set.
        if (!m_window->HasCapture()) m_window->CaptureMouse();
    }
    event.Skip();
}

void BitmapPanelRenderer::OnLeftUp(wxMouseEvent& event) {
    if (m_window->HasCapture()) m_window->ReleaseMouse();
    SkinButton* pressed = m_pressed;
    // Cleared before the click is sent, because its handler may run a nested event loop or call
    // SetWindow, which destroys the buttons. For the same reason `pressed` is not touched after
    // ProcessEvent.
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
    // Only the look changes; m_pressed stays, so coming back with the mouse button still down can
    // complete the click.
    if (m_pressed) m_pressed->SetPressed(false);
    event.Skip();
}

void BitmapPanelRenderer::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The capture is already gone, so it is not released here; forgetting the press keeps a later
    // release from counting as a click.
    if (m_pressed) m_pressed->SetPressed(false);
    m_pressed = nullptr;
}

/*
 * Frames a single child window with lines drawn along the panel's own edges. SetWindow adopts the
 * child and OnSize moves it through PlaceWindow, leaving a pixel free on each chosen side.
 * Painting and background erasing both end in DrawBorder, which reads the shared side bits, colour
 * and dotted flag.
 */
#include "DaxBorder.h"

#include <algorithm>
#include <cstdlib>

#include <wx/dcclient.h>

wxBEGIN_EVENT_TABLE(DaxBorder, wxPanel)
    EVT_SIZE(DaxBorder::OnSize)
    EVT_PAINT(DaxBorder::OnPaint)
    EVT_ERASE_BACKGROUND(DaxBorder::OnEraseBackground)
wxEND_EVENT_TABLE()

DaxBorder::DaxBorder(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
    Create(parent, id, pos, size, style);
}

bool DaxBorder::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style) {
    // The side bits are kept apart from the window style passed on below, where the same numbers
    // would mean something else.
    m_sides = style;
    return wxPanel::Create(parent, id, pos, size, wxNO_BORDER | wxTRANSPARENT_WINDOW | wxTAB_TRAVERSAL,
                           wxASCII_STR(wxPanelNameStr));
}

void DaxBorder::SetWindow(wxWindow* window) {
    m_window = window;
    if (!window) return;
    // The child must belong to the panel before it is placed, since its position is relative to
    // its parent. The panel then also destroys it.
    window->Reparent(this);
    const wxSize size = GetSize();
    window->SetSize(1, 1, size.x - 2, size.y - 2, wxSIZE_AUTO);
}

void DaxBorder::SetBorderColour(const wxColour& colour, bool dotted) {
    m_colour = colour;
    m_dotted = dotted;
}

void DaxBorder::SetBorderStyle(long sides) {
    m_sides = sides;
    Refresh(true);
}

void DaxBorder::PlaceWindow() {
    if (!m_window) return;
    const wxSize size = GetSize();
    const int x = (m_sides & BorderLeft) ? 1 : 0;
    const int y = (m_sides & BorderTop) ? 1 : 0;
    // A 100 x 50 panel with only left and top lines puts the child at (1, 1) with a size of 99 x
    // 49.
    const int w = size.x - ((m_sides & BorderLeft) ? 1 : 0) - ((m_sides & BorderRight) ? 1 : 0);
    const int h = size.y - ((m_sides & BorderTop) ? 1 : 0) - ((m_sides & BorderBottom) ? 1 : 0);
    m_window->SetSize(x, y, w, h, wxSIZE_AUTO);
}

void DaxBorder::OnSize(wxSizeEvent&) {
    PlaceWindow();
}

// Draws every second pixel, starting at from and leaving out to: a horizontal run from x = 0 to 5
// sets 0, 2 and 4. A slanted line steps along y and works out x, so (0, 0) to (10, 4) sets (0, 0)
// and (5, 2).
void DaxBorder::DrawVirtualLine(wxPoint from, wxPoint to, wxDC& dc) {
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    if (dx == 0 && dy == 0) return;
    if (dy == 0) {
        const int step = dx > 0 ? 2 : -2;
        for (int i = 0; i < std::abs(dx); i += 2) dc.DrawPoint(from.x + (step > 0 ? i : -i), from.y);
    } else if (dx == 0) {
        for (int i = 0; i < std::abs(dy); i += 2) dc.DrawPoint(from.x, from.y + (dy > 0 ? i : -i));
    } else {
        const int len = std::abs(dy);
        for (int i = 0; i < len; i += 2) dc.DrawPoint(from.x + i * dx / len, from.y + (dy > 0 ? i : -i));
    }
}

void DaxBorder::DrawBorder(wxDC* dc) {
    // An invalid colour means no lines at all, though PlaceWindow still leaves room for them.
    if (!dc || !m_colour.IsOk()) return;
    dc->SetPen(wxPen(m_colour, 1, wxPENSTYLE_SOLID));
    dc->SetBrush(wxBrush(m_colour));
    const wxSize s = GetSize();
    // The sides run round the panel, each starting where the one before it ends. As a line omits
    // its end point, each corner is drawn once when all sides are on.
    const wxPoint tl(0, 0), bl(0, s.y - 1), br(s.x - 1, s.y - 1), tr(s.x - 1, 0);
    const struct {
        long side;
        wxPoint from, to;
    } sides[] = {{BorderLeft, tl, bl}, {BorderBottom, bl, br}, {BorderRight, br, tr}, {BorderTop, tr, tl}};
    for (const auto& side : sides) {
        if (!(m_sides & side.side)) continue;
        if (m_dotted) {
            DrawVirtualLine(side.from, side.to, *dc);
        } else {
            // The line's pixels up to, not including, its end point; filled as
            // a rectangle so an antialiasing painter keeps them crisp.
            const wxPoint step((side.to.x > side.from.x) - (side.to.x < side.from.x),
                               (side.to.y > side.from.y) - (side.to.y < side.from.y));
            // For the bottom of a 100 x 50 panel, from (0, 49) to (99, 49), this is (98, 49),
            // giving a rectangle 99 pixels wide and 1 high.
            const wxPoint last = side.to - step;
            if (side.from == side.to) continue;
            const wxRect pixels(wxPoint(std::min(side.from.x, last.x), std::min(side.from.y, last.y)),
                                wxPoint(std::max(side.from.x, last.x), std::max(side.from.y, last.y)));
            // Without an outline, the brush alone fills exactly the given pixels.
            wxDCPenChanger noPen(*dc, *wxTRANSPARENT_PEN);
            dc->DrawRectangle(pixels);
        }
    }
}

void DaxBorder::OnPaint(wxPaintEvent& event) {
    {
        wxPaintDC dc(this);
        DrawBorder(&dc);
    }
    event.Skip();
}

void DaxBorder::OnEraseBackground(wxEraseEvent& event) {
    DrawBorder(event.GetDC());
}

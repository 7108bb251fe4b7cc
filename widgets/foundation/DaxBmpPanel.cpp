/*
 * Lets the mouse move or resize a selection over a picture and feeds the selected part to a
 * preview control. LoadImage paints the picture once into m_canvas; RedrawWorking copies that into
 * m_working and draws the red frame on the copy, which OnPaint shows. A press picks the zone and
 * the fixed point, motion turns pointer positions into new corners, and the release ends the drag.
 * Both corners lie inside the selection, while m_right and m_bottom lie one past the picture, so
 * code going from one form to the other must allow for that pixel.
 */
#include "DaxBmpPanel.h"

#include <algorithm>
#include <cstdlib>

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/statbmp.h>

#include "DaxSkinResource.h"

wxIMPLEMENT_CLASS(DaxBmpPanel, wxPanel);

namespace {

const int kNear = 3;     // pixels from an edge that still grab it
const int kHandle = 5;   // handle squares

bool Near(int a, int b) {
    return std::abs(a - b) < kNear;
}

}  // namespace

DaxBmpPanel::DaxBmpPanel(wxStaticBitmap* preview, wxWindow* parent, int id, const wxPoint& pos, const wxSize& size,
                         long style)
    : wxPanel(parent, id, pos, size, style), m_preview(preview) {
    SetBackgroundColour(*wxWHITE);
    // wxAutoBufferedPaintDC in OnPaint requires this style.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const wxBitmap standard = DaxSkinResource::GetInstance()->GetBitmap("defboyimage");
    // Without the skin's picture the ratio stays 1 to 1.
    if (standard.IsOk()) SetScale(standard.GetWidth(), standard.GetHeight());

    Bind(wxEVT_MOTION, &DaxBmpPanel::OnMouseMove, this);
    // A leave event cannot move or resize the selection, but it can end a drag whose button is
    // already up.
    Bind(wxEVT_LEAVE_WINDOW, &DaxBmpPanel::OnMouseMove, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { OnLeftDown(e); });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { OnLeftUp(e); });
    Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) { OnRightUp(e); });
    Bind(wxEVT_PAINT, &DaxBmpPanel::OnPaint, this);
}

// ---- geometry ---------------------------------------------------------------

wxRect DaxBmpPanel::SpanRect(const wxPoint& a, const wxPoint& b) {
    // The corners may come in any order: (10,5) and (4,9) give x 4, y 5, width 7 and height 5.
    return wxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x) + 1, std::abs(a.y - b.y) + 1);
}

// Corners are tested before sides and sides before the inside, because a point near a corner also
// meets the later tests. An edge is grabbed from up to 2 pixels away, and right and bottom are one
// past the last selected pixel. For a selection at (10,10) of 100 by 50, right is 110 and bottom
// 60: (111,35) gives 5, (111,59) gives 8 and (60,35) gives 9.
int DaxBmpPanel::HitZone(const wxRect& r, const wxPoint& p) {
    const int left = r.x, right = r.x + r.width, top = r.y, bottom = r.y + r.height;
    const bool nearLeft = Near(p.x, left), nearRight = Near(p.x, right);
    const bool nearTop = Near(p.y, top), nearBottom = Near(p.y, bottom);
    const bool withinY = top < p.y && p.y < bottom;
    const bool withinX = left < p.x && p.x < right;
    if (nearLeft && nearTop) return 2;
    if (nearLeft && nearBottom) return 7;
    if (nearRight && nearTop) return 3;
    if (nearRight && nearBottom) return 8;
    if (nearLeft && withinY) return 4;
    if (nearRight && withinY) return 5;
    if (nearTop && withinX) return 1;
    if (nearBottom && withinX) return 6;
    if (r.Contains(p)) return 9;
    return 0;
}

// The fixed point is the opposite corner, or the middle of the opposite side. From (10,10) to
// (50,30), the top handle 1 is anchored at (30,30). Zones without a handle give (0,0), so
// OnLeftDown does not ask for zone 9.
wxPoint DaxBmpPanel::AnchorOf(int zone, const wxPoint& tl, const wxPoint& br) {
    const int midX = (tl.x + br.x) / 2, midY = (tl.y + br.y) / 2;
    switch (zone) {
    case 1: return wxPoint(midX, br.y);
    case 2: return br;
    case 3: return wxPoint(tl.x, br.y);
    case 4: return wxPoint(br.x, midY);
    case 5: return wxPoint(tl.x, midY);
    case 6: return wxPoint(midX, tl.y);
    case 7: return wxPoint(br.x, tl.y);
    case 8: return tl;
    }
    return wxPoint();
}

// One pointer distance sets the size and the ratio gives the other side: height leads for the top
// and bottom handles, width for the rest. With a 40 by 30 standard and a 100 by 100 picture,
// dragging handle 8 from anchor (10,10) to (90,20) gives w 80 and h 60, so the corners become
// (10,10) and (90,70). Each cap recomputes the other side to hold the ratio, and the height cap
// can only shrink the width further. Another zone leaves both corners untouched.
void DaxBmpPanel::ResizeFromAnchor(int zone, const wxPoint& a, const wxPoint& p, const wxSize& standard,
                                   const wxSize& picture, wxPoint* tl, wxPoint* br) {
    const int sw = std::max(standard.x, 1), sh = std::max(standard.y, 1);
    int w, h;
    if (zone == 1 || zone == 6) {
        h = std::abs(p.y - a.y);
        w = sw * h / sh;
    } else {
        w = std::abs(p.x - a.x);
        h = w * sh / sw;
    }
    if (w > picture.x) {
        w = picture.x;
        h = picture.x * sh / sw;
    }
    if (h > picture.y) {
        h = picture.y;
        w = sw * picture.y / sh;
    }
    // The pointer may cross the anchor, which flips the rectangle to the other side. The two
    // results can then be in reverse order; SpanRect sorts them.
    const int sx = p.x >= a.x ? 1 : -1, sy = p.y >= a.y ? 1 : -1;
    switch (zone) {
    case 1: *tl = wxPoint(a.x - w / 2, a.y + sy * h); *br = wxPoint(a.x + w / 2, a.y); break;
    case 2: *tl = wxPoint(a.x + sx * w, a.y + sy * h); *br = a; break;
    case 3: *tl = wxPoint(a.x, a.y + sy * h); *br = wxPoint(a.x + sx * w, a.y); break;
    case 4: *tl = wxPoint(a.x + sx * w, a.y - h / 2); *br = wxPoint(a.x, a.y + h / 2); break;
    case 5: *tl = wxPoint(a.x, a.y - h / 2); *br = wxPoint(a.x + sx * w, a.y + h / 2); break;
    case 6: *tl = wxPoint(a.x - w / 2, a.y); *br = wxPoint(a.x + w / 2, a.y + sy * h); break;
    case 7: *tl = wxPoint(a.x + sx * w, a.y); *br = wxPoint(a.x, a.y + sy * h); break;
    case 8: *tl = a; *br = wxPoint(a.x + sx * w, a.y + sy * h); break;
    }
}

// With bounds from x 20 to 120, a rectangle 40 wide at x 90 moves to x 80.
wxRect DaxBmpPanel::KeepInside(const wxRect& rect, const wxRect& bounds) {
    wxRect r = rect;
    const int right = bounds.x + bounds.width, bottom = bounds.y + bounds.height;
    r.x = std::max(r.x, bounds.x);
    if (r.x > right - r.width) r.x = right - r.width;
    r.y = std::max(r.y, bounds.y);
    if (r.y > bottom - r.height) r.y = bottom - r.height;
    return r;
}

wxRect DaxBmpPanel::PictureBounds(const wxSize& view, const wxSize& picture) {
    return wxRect((view.x - picture.x) / 2, (view.y - picture.y) / 2, picture.x, picture.y);
}

// Cross-multiplying compares the two scales without rounding, in 64 bits so that large sizes do
// not overflow. For 800 by 600 in a 400 by 400 view, 320000 is at least 240000, so the width
// limits and the result is 400 by 300.
wxSize DaxBmpPanel::FitInView(const wxSize& picture, const wxSize& view) {
    if (picture.x <= view.x && picture.y <= view.y) return picture;
    if (view.x <= 0 || view.y <= 0) return picture;
    // The smaller of the two scales, so both sides fit; never below one pixel.
    if (static_cast<long long>(picture.x) * view.y >= static_cast<long long>(picture.y) * view.x)
        return wxSize(view.x, std::max(1, static_cast<int>(static_cast<long long>(picture.y) * view.x / picture.x)));
    return wxSize(std::max(1, static_cast<int>(static_cast<long long>(picture.x) * view.y / picture.y)), view.y);
}

// ---- the view -----------------------------------------------------------------

void DaxBmpPanel::SetScale(int width, int height) {
    m_stdWidth = std::max(width, 1);
    m_stdHeight = std::max(height, 1);
}

void DaxBmpPanel::LoadImage(const wxImage& source) {
    if (!source.IsOk()) return;
    CentreOnParent(wxBOTH);
    const wxSize view = GetSize();
    if (view.x <= 0 || view.y <= 0) return;
    // A picture larger than the view is scaled down to fit, so that a
    // selection of all of it stays on the canvas.
    const wxSize fitted = FitInView(source.GetSize(), view);
    wxImage image = source;
    if (fitted != source.GetSize()) image = source.Scale(fitted.x, fitted.y, wxIMAGE_QUALITY_HIGH);
    m_picture = wxBitmap(image);
    m_selWidth = fitted.x;
    m_selHeight = fitted.y;

    const wxRect bounds = PictureBounds(view, fitted);
    m_left = bounds.x;
    m_top = bounds.y;
    m_right = bounds.x + bounds.width;
    m_bottom = bounds.y + bounds.height;

    m_canvas = wxBitmap(view.x, view.y, 24);
    {
        // The inner block ends the DC, which frees the bitmap before RedrawWorking reads it.
        wxMemoryDC dc(m_canvas);
        dc.SetBrush(*wxWHITE_BRUSH);
        dc.SetPen(*wxWHITE_PEN);
        dc.DrawRectangle(0, 0, view.x, view.y);
        dc.DrawBitmap(m_picture, m_left, m_top, false);
    }
    m_hasSelection = true;
    m_dragging = false;
    // Both corners lie inside the selection, so the whole picture ends one
    // pixel before its right and bottom bounds.
    m_topLeft = wxPoint(m_left, m_top);
    m_bottomRight = wxPoint(m_right - 1, m_bottom - 1);
    RedrawWorking();
    SetFocusIgnoringChildren();
    UpdatePreview();
}

// Starting from a fresh copy of the canvas removes the previous frame and handles. Call it after
// the corners change, or the view keeps showing the old selection.
void DaxBmpPanel::RedrawWorking() {
    if (!m_canvas.IsOk()) return;
    m_working = m_canvas.GetSubBitmap(wxRect(0, 0, m_canvas.GetWidth(), m_canvas.GetHeight()));
    {
        wxMemoryDC dc(m_working);
        if (m_hasSelection || m_dragging) DrawSelection(dc, GetSelection());
    }
    Refresh(false);
}

// The right and bottom lines run at x + w and y + h, the same edges HitZone uses. Handles start 2
// pixels before their centre and are 5 wide, so one centred on x 120 covers 118 to 122, just the
// columns Near accepts.
void DaxBmpPanel::DrawSelection(wxDC& dc, const wxRect& r) {
    dc.SetPen(wxPen(*wxRED, 1, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const int x = r.x, y = r.y, w = r.width, h = r.height;
    dc.DrawLine(x, y, x + w, y);
    dc.DrawLine(x + w, y, x + w, y + h);
    dc.DrawLine(x + w, y + h, x, y + h);
    dc.DrawLine(x, y + h, x, y);
    const wxPoint corners[8] = {{x - 2, y - 2},         {x + w - 2, y - 2},     {x - 2, y + h - 2},
                                {x + w - 2, y + h - 2}, {x + w / 2 - 2, y - 2}, {x - 2, y + h / 2 - 2},
                                {x + w - 2, y + h / 2 - 2}, {x + w / 2 - 2, y + h - 2}};
    dc.SetBrush(*wxWHITE_BRUSH);
    for (const wxPoint& c : corners) dc.DrawRectangle(c.x, c.y, kHandle, kHandle);
}

// Cuts from m_canvas rather than m_working, so the red frame never shows in the preview. The cut
// is stretched to the preview's size, whatever its own ratio.
wxBitmap DaxBmpPanel::GetSelectedBitmap() {
    if (!m_canvas.IsOk() || !m_preview) return wxBitmap();
    const wxRect selection = GetSelection();
    const wxRect canvas(0, 0, m_canvas.GetWidth(), m_canvas.GetHeight());
    if (!canvas.Contains(selection)) return wxBitmap();
    const wxSize size = m_preview->GetSize();
    if (size.x <= 0 || size.y <= 0) return wxBitmap();
    wxImage image = m_canvas.GetSubBitmap(selection).ConvertToImage();
    return wxBitmap(image.Scale(size.x, size.y, wxIMAGE_QUALITY_NORMAL));
}

void DaxBmpPanel::UpdatePreview() {
    if (!m_preview) return;
    // The preview keeps its size whatever picture it shows.
    const wxSize size = m_preview->GetSize();
    m_preview->SetBitmap(GetSelectedBitmap());
    m_preview->SetSize(size);
}

void DaxBmpPanel::SetZoneCursor(int zone) {
    switch (zone) {
    case 2: case 8: SetCursor(wxCursor(wxCURSOR_SIZENWSE)); break;
    case 3: case 7: SetCursor(wxCursor(wxCURSOR_SIZENESW)); break;
    case 4: case 5: SetCursor(wxCursor(wxCURSOR_SIZEWE)); break;
    case 1: case 6: SetCursor(wxCursor(wxCURSOR_SIZENS)); break;
    case 9: SetCursor(wxCursor(wxCURSOR_SIZING)); break;
    // The default-constructed cursor is not a valid one, which makes wx go back to the window's
    // usual cursor.
    default: SetCursor(m_defaultCursor); break;
    }
}

// Starts a move or resize when a selection exists, or a new free selection when there is none.
// With a selection present, a press in zone 0 starts no drag.
void DaxBmpPanel::OnLeftDown(wxMouseEvent& event) {
    const wxPoint p = event.GetPosition();
    m_press = p;
    // Keeping the grip point relative to the corner stops a move from jumping: pressed at (60,50)
    // on a selection at (50,40), the offset is (10,10), and the pointer at (75,60) puts the corner
    // at (65,50).
    m_dragOffset = m_hasSelection ? p - m_topLeft : wxPoint(0, 0);
    const int zone = GetHitZone(p);
    if (zone >= 1 && zone <= 9 && m_hasSelection) {
        m_dragging = true;
        m_zone = zone;
        if (zone != 9) m_anchor = AnchorOf(zone, m_topLeft, m_bottomRight);
    } else if (zone == 0 && !m_hasSelection) {
        m_topLeft = p;
        m_dragging = true;
    }
}

// The order matters: the drag is applied first with the zone chosen at the press, then a finished
// drag is closed, and only then is the zone under the pointer looked up again.
void DaxBmpPanel::OnMouseMove(wxMouseEvent& event) {
    const wxPoint p = event.GetPosition();
    if (event.GetEventType() == wxEVT_MOTION && event.ButtonIsDown(wxMOUSE_BTN_ANY)) {
        if (m_dragging && !m_hasSelection) {
            // A free selection follows the pointer without the standard ratio, and its preview
            // waits for the release.
            m_bottomRight = p;
            RedrawWorking();
        } else if (m_hasSelection && m_zone >= 1 && m_zone <= 9) {
            const wxRect bounds(m_left, m_top, m_right - m_left, m_bottom - m_top);
            if (m_zone == 9) {
                const wxRect current = GetSelection();
                const wxRect moved = KeepInside(
                    wxRect(p.x - m_dragOffset.x, p.y - m_dragOffset.y, current.width, current.height), bounds);
                m_topLeft = moved.GetTopLeft();
                // Takes one off because the corner is included: x 65 and width 100 give 164.
                // Without it the selection would grow by a pixel with every motion.
                m_bottomRight = wxPoint(moved.x + moved.width - 1, moved.y + moved.height - 1);
            } else {
                ResizeFromAnchor(m_zone, m_anchor, p, GetStandardSize(), wxSize(m_selWidth, m_selHeight),
                                 &m_topLeft, &m_bottomRight);
            }
            // A resize can reach past the picture's edge, as when a side handle grows the
            // selection both ways from its middle. The rectangle is shifted back, not cut, so its
            // size and ratio stay; this also puts flipped corners in order.
            const wxRect inside = KeepInside(GetSelection(), bounds);
            m_topLeft = inside.GetTopLeft();
            m_bottomRight = wxPoint(inside.x + inside.width - 1, inside.y + inside.height - 1);
            RedrawWorking();
            UpdatePreview();
        }
    }
    // The panel does not capture the mouse, so a release outside it may bring no left-up event.
    // The next mouse event then ends the drag here.
    if (!event.LeftIsDown() && m_dragging) {
        m_hasSelection = true;
        m_dragging = false;
        SetCursor(m_defaultCursor);
    }
    const int zone = GetHitZone(p);
    // The zone is frozen during a drag, so passing over another handle does not switch the
    // operation.
    if (zone != m_zone && !m_dragging) {
        m_zone = zone;
        SetZoneCursor(zone);
    }
}

// Stores the corners in sorted order, since a free drag up or to the left leaves them reversed and
// the next press measures its offset from m_topLeft.
void DaxBmpPanel::OnLeftUp(wxMouseEvent&) {
    if (m_dragging) {
        m_dragging = false;
        m_hasSelection = true;
    }
    const wxRect ordered = GetSelection();
    m_topLeft = ordered.GetTopLeft();
    m_bottomRight = wxPoint(ordered.x + ordered.width - 1, ordered.y + ordered.height - 1);
    UpdatePreview();
}

void DaxBmpPanel::OnPaint(wxPaintEvent& event) {
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    if (m_working.IsOk()) dc.DrawBitmap(m_working, 0, 0, true);
    event.Skip();
}

#pragma once
// The screen capture's geometry as pure functions: what the mouse hits, how a
// drag moves the selection, where the tool bar and tip go, the arrow head,
// the palette cell and the tip texts. None of them needs a display.
#include <functional>
#include <utility>
#include <vector>

#include <wx/colour.h>
#include <wx/gdicmn.h>
#include <wx/string.h>

namespace screencapture {

/// What a point of the capture view hits of the selection.
enum frame_border {
    kOutside = 0,
    kTopEdge = 1,
    kTopLeft = 2,
    kTopRight = 3,
    kLeftEdge = 4,
    kRightEdge = 5,
    kBottomEdge = 6,
    kBottomLeft = 7,
    kBottomRight = 8,
    kInside = 9,
};

/// The rectangle spanning two corners inclusively (1 x 1 for equal corners).
wxRect RectFromCorners(const wxPoint& a, const wxPoint& b);

/// A rectangle with a negative width or height made positive, its origin
/// moved so it covers the same pixels.
wxRect ReSetRect(const wxRect& rect);

/// Whether |b - a| <= tolerance.
bool IsInOffset(int a, int b, int tolerance);

/// The border of `selection` under `point` (edges within 2 pixels; the right
/// and bottom edges lie at left + width and top + height).
frame_border HitTestSelectRect(const wxRect& selection, const wxPoint& point);

/// One motion of a drag of an existing selection at `cursor` by `border`:
/// edges and corners follow the cursor, kInside moves the whole rectangle
/// (keeping the press `offset` to its corner) without leaving `view`.
/// False for kOutside (nothing changes).
bool DragSelection(frame_border border, const wxPoint& cursor, const wxPoint& offset, const wxSize& view,
                   wxPoint& first, wxPoint& second);

/// Where the frame of `selection` and its eight handles are drawn: four
/// strips along its edges, a few pixels either side of each.
std::vector<wxRect> FrameStrips(const wxRect& selection);

/// What a shape from `start` to `end` covers when drawn, an arrow's head and
/// the pen included.
wxRect ShapeBounds(const wxPoint& start, const wxPoint& end);

/// The part of `selection` inside a snapshot of `size`; empty when none is.
wxRect ClipToSnapshot(const wxRect& selection, const wxSize& size);

/// The magnifier's source: the `source`-sized square centred on `centre`,
/// clipped to the snapshot (`area`, empty when it misses), and where that
/// part lands in the source-sized bitmap (`at`).
struct MagnifierSource {
    wxRect area;
    wxPoint at;
};
MagnifierSource MagnifierArea(const wxPoint& centre, const wxSize& source, const wxSize& snapshot);

/// The two strokes of an arrow head at `end` for a shaft from `start`:
/// 10 pixels long, 30 degrees either side of the shaft.
std::pair<wxPoint, wxPoint> ArrowHead(const wxPoint& start, const wxPoint& end);

/// The palette entry (0 to 15) under `point` for a palette at `origin`
/// (8 x 2 swatches of 12 pixels at a 14-pixel pitch); -1 in a gap or outside.
int PaletteCell(const wxPoint& point, const wxPoint& origin);
/// The palette's sixteen colours in drawing order.
const wxColour& PaletteColour(int index);

/// Where the tool bar goes for a selection: below it, right-aligned, when the
/// tool bar, the colour panel and 6 pixels fit above `viewHeight`; else above
/// it; else inside, 2 pixels below its top edge. The colour panel goes
/// `toolbar.y + 2` below the returned point.
wxPoint ToolbarPosition(const wxRect& selection, const wxSize& toolbar, const wxSize& colourPanel, int viewHeight);

/// The tip panel's new position for the cursor: it swaps to the other side
/// when the cursor comes into its upper quarter; it never moves vertically.
wxPoint TipPosition(const wxPoint& cursor, const wxSize& view, const wxPoint& tip, int tipWidth);

/// The tip's texts from their templates.
wxString CursorText(const wxString& pattern, const wxPoint& point);
wxString SizeText(const wxString& pattern, const wxRect& rect);
wxString VertexText(const wxString& pattern, const wxRect& rect);
wxString PixelText(const wxString& pattern, const wxColour& colour);
wxString HtmlColourText(const wxString& pattern, const wxColour& colour);

/// Wraps `text` for `width`: carriage returns are dropped, a line feed starts
/// a new line, and a character that would make its line wider than `width`
/// (as `measure` finds it) starts a new line after an inserted line feed.
/// The text is replaced by the wrapped text; the result is the line count.
int WrapLines(wxString& text, int width, const std::function<int(const wxString&)>& measure);

}  // namespace screencapture

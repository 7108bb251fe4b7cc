/*
 * Turns points and sizes of the capture view into rectangles, hits, positions and texts, keeping
 * no state between calls. RectFromCorners counts both corners, so x + width is one past the last
 * pixel; hit testing takes that as the right edge, and DragSelection takes the 1 off again when it
 * turns a rectangle back into corners. Other functions clip areas to the snapshot, place the tool
 * bar and tip, and wrap notes.
 */
#include "ScreenGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace screencapture {

wxRect RectFromCorners(const wxPoint& a, const wxPoint& b) {
    return wxRect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x) + 1, std::abs(b.y - a.y) + 1);
}

wxRect ReSetRect(const wxRect& rect) {
    wxRect out = rect;
    if (out.width < 0) {
        out.x += out.width;
        out.width = -out.width;
    }
    if (out.height < 0) {
        out.y += out.height;
        out.height = -out.height;
    }
    return out;
}

bool IsInOffset(int a, int b, int tolerance) {
    return std::abs(b - a) <= tolerance;
}

// Corners are tested before edges, since a point just inside a corner is also near an edge; the
// inside comes last because the tolerance reaches into the selection. With x 10 and width 5, the
// right edge is 15 and takes x from 13 to 17.
frame_border HitTestSelectRect(const wxRect& s, const wxPoint& p) {
    const int left = s.x, top = s.y, right = s.x + s.width, bottom = s.y + s.height;
    const bool nearL = IsInOffset(p.x, left, 2), nearR = IsInOffset(p.x, right, 2);
    const bool nearT = IsInOffset(p.y, top, 2), nearB = IsInOffset(p.y, bottom, 2);
    const bool betweenY = top < p.y && p.y < bottom, betweenX = left < p.x && p.x < right;
    if (nearL && nearT) return kTopLeft;
    if (nearL && nearB) return kBottomLeft;
    if (nearR && nearT) return kTopRight;
    if (nearB && nearR) return kBottomRight;
    if (nearL && betweenY) return kLeftEdge;
    if (nearR && betweenY) return kRightEdge;
    if (nearT && betweenX) return kTopEdge;
    if (nearB && betweenX) return kBottomEdge;
    if (s.Contains(p)) return kInside;
    return kOutside;
}

// `first` is taken as the top-left corner and `second` as the bottom-right. A drag may carry one
// past the other; they are not reordered here, but RectFromCorners accepts them in either order.
bool DragSelection(frame_border border, const wxPoint& c, const wxPoint& offset, const wxSize& view, wxPoint& first,
                   wxPoint& second) {
    switch (border) {
        case kTopEdge: first.y = c.y; break;
        case kTopLeft: first = c; break;
        case kTopRight:
            first.y = c.y;
            second.x = c.x;
            break;
        case kLeftEdge: first.x = c.x; break;
        case kRightEdge: second.x = c.x; break;
        case kBottomEdge: second.y = c.y; break;
        case kBottomLeft:
            first.x = c.x;
            second.y = c.y;
            break;
        case kBottomRight: second = c; break;
        case kInside: {
            const wxRect r = RectFromCorners(first, second);
            // A selection 30 wide, grabbed at offset 5 with the cursor at 95 in a view 100 wide,
            // would start at 90; it is pushed back to 70 and ends at 99.
            int left = std::max(0, c.x - offset.x);
            if (left + r.width > view.x) left = view.x - r.width;
            int top = std::max(0, c.y - offset.y);
            if (top + r.height > view.y) top = view.y - r.height;
            first = wxPoint(left, top);
            second = wxPoint(left + r.width - 1, top + r.height - 1);
            break;
        }
        case kOutside:
        default: return false;
    }
    return true;
}

wxRect ClipToSnapshot(const wxRect& selection, const wxSize& size) {
    const wxRect clipped = ReSetRect(selection).Intersect(wxRect(wxPoint(0, 0), size));
    return clipped.width > 0 && clipped.height > 0 ? clipped : wxRect();
}

MagnifierSource MagnifierArea(const wxPoint& centre, const wxSize& source, const wxSize& snapshot) {
    const wxRect wanted(centre.x - source.x / 2, centre.y - source.y / 2, source.x, source.y);
    MagnifierSource out;
    out.area = ClipToSnapshot(wanted, snapshot);
    // With centre x 3 and a source 20 wide, the wanted area starts at -7; the clipped one starts
    // at 0, is 13 wide and lands at x 7.
    if (!out.area.IsEmpty()) out.at = out.area.GetTopLeft() - wanted.GetTopLeft();
    return out;
}

std::vector<wxRect> FrameStrips(const wxRect& selection) {
    // The frame lies one pixel outside the selection; the 5-pixel handles
    // reach 3 pixels out and 1 (2 at the far edges) in. A pixel more of
    // margin either side.
    constexpr int kOut = 4, kThick = 9;
    const wxRect r = ReSetRect(selection);
    // For x 10 and width 100, the upright strips cover 6 to 14 and 106 to 114, centred on 10 and
    // 110.
    const wxRect outer(r.x - kOut, r.y - kOut, r.width + 2 * kOut + 1, r.height + 2 * kOut + 1);
    return {wxRect(outer.x, outer.y, outer.width, kThick), wxRect(outer.x, outer.GetBottom() - kThick + 1, outer.width, kThick),
            wxRect(outer.x, outer.y, kThick, outer.height), wxRect(outer.GetRight() - kThick + 1, outer.y, kThick, outer.height)};
}

wxRect ShapeBounds(const wxPoint& start, const wxPoint& end) {
    // The arrow head's strokes are 10 pixels long; lines are one pixel wide.
    return RectFromCorners(start, end).Inflate(12);
}

std::pair<wxPoint, wxPoint> ArrowHead(const wxPoint& start, const wxPoint& end) {
    constexpr double kSpread = 0.5235987755982988;  // 30 degrees
    constexpr double kLength = 10.0;
    // Direction from the end back to the start, with y pointing up.
    const double theta = std::atan2(static_cast<double>(end.y - start.y), static_cast<double>(start.x - end.x));
    auto stroke = [&](double angle) {
        // The sine is subtracted because y grows downwards on the screen.
        return wxPoint(static_cast<int>(end.x + kLength * std::cos(angle)),
                       static_cast<int>(end.y - kLength * std::sin(angle)));
    };
    return {stroke(theta - kSpread), stroke(theta + kSpread)};
}

int PaletteCell(const wxPoint& point, const wxPoint& origin) {
    constexpr int kPitch = 14, kSwatch = 12;
    const int dx = point.x - origin.x, dy = point.y - origin.y;
    // Needed before the division, which rounds toward zero: -5 / 14 would give column 0.
    if (dx < 0 || dy < 0) return -1;
    const int column = dx / kPitch, row = dy / kPitch;
    if (column >= 8 || row >= 2) return -1;
    // Remainders 0 to 12 hit the swatch, 13 is the gap. An offset of (30, 15) gives column 2, row
    // 1, entry 10.
    if (dx % kPitch > kSwatch || dy % kPitch > kSwatch) return -1;
    return row * 8 + column;
}

const wxColour& PaletteColour(int index) {
    static const wxColour kPalette[16] = {
        {0, 0, 0},       {128, 128, 128}, {128, 0, 0}, {128, 128, 0}, {0, 128, 0}, {0, 0, 128}, {128, 0, 128},
        {0, 128, 128},   {255, 255, 255}, {192, 192, 192}, {255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 0, 255},
        {255, 0, 255},   {0, 255, 255},
    };
    // The clamp turns PaletteCell's -1 into entry 0, black, so a miss has to be caught before the
    // call.
    return kPalette[std::clamp(index, 0, 15)];
}

wxPoint ToolbarPosition(const wxRect& s, const wxSize& toolbar, const wxSize& colourPanel, int viewHeight) {
    const int x = std::max(0, s.x + s.width - toolbar.x - 1);
    int y = s.y + s.height + 7;
    // For a selection at y 100, 200 high, with a tool bar of 30 and a panel of 40, y is 307 and
    // 383 pixels are needed; in a view 380 high it moves to 20.
    if (y + colourPanel.y + toolbar.y + 6 > viewHeight) {
        y = s.y - colourPanel.y - toolbar.y - 10;
        if (y < 0) y = s.y + 2;
    }
    return wxPoint(x, y);
}

wxPoint TipPosition(const wxPoint& cursor, const wxSize& view, const wxPoint& tip, int tipWidth) {
    const int halfW = view.x / 2, halfH = view.y / 2;
    // Each swap needs the tip in the cursor's half, so it does not flip back while the cursor
    // stays there. In a view 1000 wide, a tip 200 wide at x 10 goes to 790.
    if (cursor.x < halfW && cursor.y < halfH && tip.x < halfW) return wxPoint(view.x - tip.x - tipWidth, tip.y);
    if (cursor.x > halfW && cursor.y < halfH && tip.x > halfW) return wxPoint(10, tip.y);
    return tip;
}

namespace {
wxString Replaced(wxString text, std::initializer_list<std::pair<const char*, long>> values) {
    for (const auto& [key, value] : values) text.Replace(key, wxString::Format("%ld", value));
    return text;
}
}  // namespace

wxString CursorText(const wxString& pattern, const wxPoint& p) {
    return Replaced(pattern, {{"MOUSEX", p.x}, {"MOUSEY", p.y}});
}

wxString SizeText(const wxString& pattern, const wxRect& r) {
    return Replaced(pattern, {{"WIDTH", r.width}, {"HEIGHT", r.height}});
}

wxString VertexText(const wxString& pattern, const wxRect& r) {
    return Replaced(pattern, {{"TOPX", r.x}, {"TOPY", r.y}});
}

wxString PixelText(const wxString& pattern, const wxColour& c) {
    return Replaced(pattern, {{"RED", c.Red()}, {"GREEN", c.Green()}, {"BLUE", c.Blue()}});
}

wxString HtmlColourText(const wxString& pattern, const wxColour& c) {
    wxString text = pattern;
    text.Replace("#FFFFFF", wxString::Format("#%02X%02X%02X", c.Red(), c.Green(), c.Blue()));
    return text;
}

// Breaks between characters, not words: at one unit each and width 3, "abcde" becomes "abc" and
// "de", count 2. Empty text counts as one line.
int WrapLines(wxString& text, int width, const std::function<int(const wxString&)>& measure) {
    wxString out, line;
    int count = 1;
    for (const wxUniChar c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            out += c;
            line.clear();
            ++count;
            continue;
        }
        line += c;
        // The length check keeps a single character wider than `width` from getting a break before
        // it on an empty line.
        if (measure(line) > width && line.length() > 1) {
            out += '\n';
            line = wxString(c);
            ++count;
        }
        out += c;
    }
    text = out;
    return count;
}

}  // namespace screencapture

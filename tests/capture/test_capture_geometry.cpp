// The screen capture's geometry without a display: hit testing, drags, the
// tool bar and tip placement, the arrow head, the palette, the tip texts,
// the wrapped-line count and the magnifier's picture.
#include <gtest/gtest.h>
#include <wx/image.h>

#include "ScreenGeometry.h"
#include "ScreenMagnifier.h"

using namespace screencapture;

namespace {

TEST(CaptureGeometry, CornersMakeAnInclusiveRectangleAndReSetRectTurnsNegativeSizes) {
    EXPECT_EQ(wxRect(0, 0, 1, 1), RectFromCorners({0, 0}, {0, 0}));
    EXPECT_EQ(wxRect(10, 20, 31, 11), RectFromCorners({40, 30}, {10, 20}));
    EXPECT_EQ(wxRect(10, 20, 31, 11), RectFromCorners({10, 30}, {40, 20}));
    EXPECT_EQ(wxRect(5, 7, 10, 4), ReSetRect(wxRect(15, 11, -10, -4)));
    EXPECT_EQ(wxRect(5, 7, 10, 4), ReSetRect(wxRect(5, 7, 10, 4)));
    EXPECT_TRUE(IsInOffset(10, 12, 2));
    EXPECT_FALSE(IsInOffset(10, 13, 2));
}

TEST(CaptureGeometry, HitTestFindsCornersEdgesInsideAndOutsideInItsOrder) {
    const wxRect s(100, 100, 50, 40);  // right edge 150, bottom edge 140
    const struct {
        wxPoint at;
        frame_border expected;
    } cases[] = {
        {{100, 100}, kTopLeft},     {{98, 102}, kTopLeft},     {{100, 140}, kBottomLeft}, {{150, 100}, kTopRight},
        {{152, 142}, kBottomRight}, {{101, 120}, kLeftEdge},   {{149, 120}, kRightEdge},  {{120, 102}, kTopEdge},
        {{120, 139}, kBottomEdge},  {{120, 120}, kInside},     {{103, 103}, kInside},     {{97, 120}, kOutside},
        {{153, 120}, kOutside},     {{120, 143}, kOutside},    {{0, 0}, kOutside},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, HitTestSelectRect(s, c.at)) << c.at.x << "," << c.at.y;
    // A 1 x 1 selection at the origin (nothing picked yet) is all corners.
    EXPECT_EQ(kTopLeft, HitTestSelectRect(wxRect(0, 0, 1, 1), wxPoint(1, 1)));
}

TEST(CaptureGeometry, DragsMoveEdgesAndCornersAndKeepAMoveOnTheView) {
    const wxSize view(800, 600);
    const struct {
        frame_border border;
        wxPoint cursor, offset;
        wxRect expected;  // from the corners after the motion
    } cases[] = {
        {kTopEdge, {120, 50}, {}, wxRect(100, 50, 101, 151)},
        {kTopLeft, {90, 80}, {}, wxRect(90, 80, 111, 121)},
        {kTopRight, {250, 80}, {}, wxRect(100, 80, 151, 121)},
        {kLeftEdge, {60, 130}, {}, wxRect(60, 100, 141, 101)},
        {kRightEdge, {300, 130}, {}, wxRect(100, 100, 201, 101)},
        {kBottomEdge, {130, 260}, {}, wxRect(100, 100, 101, 161)},
        {kBottomLeft, {40, 260}, {}, wxRect(40, 100, 161, 161)},
        {kBottomRight, {260, 230}, {}, wxRect(100, 100, 161, 131)},
        // The left edge dragged beyond the right edge turns the rectangle over.
        {kLeftEdge, {260, 130}, {}, wxRect(200, 100, 61, 101)},
        // A move keeps the press offset and stays on the view at every edge.
        {kInside, {150, 160}, {20, 30}, wxRect(130, 130, 101, 101)},
        {kInside, {790, 590}, {20, 30}, wxRect(699, 499, 101, 101)},
        {kInside, {5, 5}, {20, 30}, wxRect(0, 0, 101, 101)},
    };
    for (const auto& c : cases) {
        wxPoint first(100, 100), second(200, 200);
        EXPECT_TRUE(DragSelection(c.border, c.cursor, c.offset, view, first, second)) << c.border;
        EXPECT_EQ(c.expected, RectFromCorners(first, second)) << c.border << " to " << c.cursor.x << "," << c.cursor.y;
    }
    wxPoint first(100, 100), second(200, 200);
    EXPECT_FALSE(DragSelection(kOutside, {5, 5}, {}, view, first, second));
    EXPECT_EQ(wxPoint(100, 100), first);
    EXPECT_EQ(wxPoint(200, 200), second);
}

TEST(CaptureGeometry, OnlyThePartOnTheSnapshotIsCut) {
    const wxSize shot(640, 480);
    EXPECT_EQ(wxRect(10, 20, 30, 40), ClipToSnapshot(wxRect(10, 20, 30, 40), shot));
    EXPECT_EQ(wxRect(600, 0, 40, 30), ClipToSnapshot(wxRect(600, -20, 100, 50), shot));
    EXPECT_EQ(wxRect(0, 470, 5, 10), ClipToSnapshot(wxRect(-10, 470, 15, 40), shot));
    EXPECT_TRUE(ClipToSnapshot(wxRect(700, 10, 20, 20), shot).IsEmpty());
    EXPECT_TRUE(ClipToSnapshot(wxRect(-30, -30, 20, 20), shot).IsEmpty());
}

TEST(CaptureGeometry, ArrowHeadsPointAlongTheShaftAtItsEnd) {
    const struct {
        wxPoint start, end, a, b;
    } cases[] = {
        // Right to left: the head at the left end, its strokes opening to the right.
        {{100, 50}, {20, 50}, {28, 55}, {28, 45}},
        // Left to right: opening to the left.
        {{20, 50}, {100, 50}, {91, 45}, {91, 55}},
        // Downwards: the head at the bottom, opening upwards.
        {{50, 20}, {50, 100}, {55, 91}, {45, 91}},
    };
    for (const auto& c : cases) {
        const auto [a, b] = ArrowHead(c.start, c.end);
        EXPECT_EQ(c.a, a) << c.end.x << "," << c.end.y << " a=" << a.x << "," << a.y;
        EXPECT_EQ(c.b, b) << c.end.x << "," << c.end.y << " b=" << b.x << "," << b.y;
    }
}

TEST(CaptureGeometry, PaletteCellsSkipGapsAndTheOutside) {
    const wxPoint origin(35, 4);
    const struct {
        wxPoint at;
        int cell;
    } cases[] = {
        {{35, 4}, 0}, {{47, 16}, 0}, {{48, 4}, -1}, {{49, 4}, 1}, {{35 + 7 * 14 + 5, 10}, 7}, {{40, 18}, 8},
        {{40 + 14 * 7, 18 + 5}, 15}, {{40, 17}, -1}, {{34, 10}, -1}, {{40, 4 + 28}, -1}, {{35 + 8 * 14, 10}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.cell, PaletteCell(c.at, origin)) << c.at.x << "," << c.at.y;
    EXPECT_EQ(wxColour(0, 0, 0), PaletteColour(0));
    EXPECT_EQ(wxColour(0, 128, 128), PaletteColour(7));
    EXPECT_EQ(wxColour(255, 0, 0), PaletteColour(10));
    EXPECT_EQ(wxColour(0, 255, 255), PaletteColour(15));
}

TEST(CaptureGeometry, TheToolBarGoesBelowAboveOrInsideTheSelection) {
    const wxSize bar(238, 26), colours(152, 35);
    const int height = 600;
    const struct {
        const char* name;
        wxRect selection;
        wxPoint expected;
    } cases[] = {
        {"below, right-aligned", wxRect(300, 100, 400, 200), wxPoint(300 + 400 - 238 - 1, 307)},
        {"above: no room below", wxRect(300, 300, 400, 260), wxPoint(461, 300 - 35 - 26 - 10)},
        {"inside: no room either way", wxRect(300, 20, 400, 560), wxPoint(461, 22)},
        {"never left of the view", wxRect(5, 100, 100, 100), wxPoint(0, 207)},
        // Just fits below: y + colours + bar + 6 == height.
        {"exactly enough room below", wxRect(300, 100, 400, 600 - 6 - 26 - 35 - 7 - 100), wxPoint(461, 600 - 67)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, ToolbarPosition(c.selection, bar, colours, height)) << c.name;
}

TEST(CaptureGeometry, TheTipSwapsSidesOnlyWhenTheCursorComesNear) {
    const wxSize view(1000, 800);
    const struct {
        wxPoint cursor, tip, expected;
    } cases[] = {
        {{100, 100}, {10, 10}, {1000 - 10 - 324, 10}},  // upper left, tip on the left: it goes right
        {{900, 100}, {666, 10}, {10, 10}},              // upper right, tip on the right: back left
        {{900, 100}, {10, 10}, {10, 10}},               // away from the tip: stays
        {{100, 700}, {10, 10}, {10, 10}},               // lower half: stays
        {{500, 100}, {10, 10}, {10, 10}},               // on the middle line: stays
    };
    for (const auto& c : cases) EXPECT_EQ(c.expected, TipPosition(c.cursor, view, c.tip, 324)) << c.cursor.x;
}

TEST(CaptureGeometry, TipTextsFillTheirTemplates) {
    EXPECT_EQ("Cursor:(12,-3)", CursorText("Cursor:(MOUSEX,MOUSEY)", wxPoint(12, -3)));
    EXPECT_EQ("Rect size:(31,11)", SizeText("Rect size:(WIDTH,HEIGHT)", wxRect(10, 20, 31, 11)));
    EXPECT_EQ("Vertex:(10,20)", VertexText("Vertex:(TOPX,TOPY)", wxRect(10, 20, 31, 11)));
    EXPECT_EQ("Pixel RGB(255,8,0)", PixelText("Pixel RGB(RED,GREEN,BLUE)", wxColour(255, 8, 0)));
    EXPECT_EQ("HTML(#FF080A)", HtmlColourText("HTML(#FFFFFF)", wxColour(255, 8, 10)));
}

TEST(CaptureGeometry, WrappingCountsLinesAndBreaksBeforeTheCharacterThatOverflows) {
    // Every character 10 pixels wide.
    const auto measure = [](const wxString& line) { return static_cast<int>(line.length()) * 10; };
    const struct {
        wxString text;
        int width;
        wxString wrapped;
        int lines;
    } cases[] = {
        {"abc", 100, "abc", 1},
        {"abcdef", 30, "abc\ndef", 2},
        {"abcdefg", 30, "abc\ndef\ng", 3},
        {"ab\r\ncd", 30, "ab\ncd", 2},
        {"ab\ncdefgh", 40, "ab\ncdef\ngh", 3},
        {"", 30, "", 1},
    };
    for (const auto& c : cases) {
        wxString text = c.text;
        EXPECT_EQ(c.lines, WrapLines(text, c.width, measure)) << c.text;
        EXPECT_EQ(c.wrapped, text) << c.text;
    }
}

TEST(CaptureGeometry, TheMagnifierIsBlackBeyondTheSnapshotAndMarksItsCentre) {
    wxImage shot(100, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x) shot.SetRGB(x, y, static_cast<unsigned char>(x), static_cast<unsigned char>(y), 200);
    wxColour centre;
    // At the top-left corner: the left and upper halves lie off the snapshot.
    const wxImage corner = MagnifierImage(shot, wxPoint(0, 0), wxSize(20, 20), wxSize(20, 20), centre);
    EXPECT_EQ(wxColour(0, 0, 200), centre);
    EXPECT_EQ(0, corner.GetRed(3, 3) + corner.GetGreen(3, 3) + corner.GetBlue(3, 3));
    EXPECT_EQ(200, corner.GetBlue(15, 15));
    EXPECT_EQ(5, corner.GetRed(15, 15));
    EXPECT_EQ(wxColour(255, 255, 55), wxColour(corner.GetRed(10, 10), corner.GetGreen(10, 10), corner.GetBlue(10, 10)));
    for (const wxPoint& mark : {wxPoint(11, 10), wxPoint(12, 10), wxPoint(8, 10), wxPoint(10, 12), wxPoint(10, 9)})
        EXPECT_EQ(wxColour(255, 0, 230), wxColour(corner.GetRed(mark.x, mark.y), corner.GetGreen(mark.x, mark.y),
                                                  corner.GetBlue(mark.x, mark.y)))
            << mark.x << "," << mark.y;
    EXPECT_NE(230, corner.GetBlue(13, 10));  // the mark is two pixels long

    // Wholly off the snapshot: all black, the centre reads black.
    const wxImage off = MagnifierImage(shot, wxPoint(500, 500), wxSize(20, 20), wxSize(132, 132), centre);
    EXPECT_EQ(wxColour(0, 0, 0), centre);
    EXPECT_EQ(wxSize(132, 132), off.GetSize());
    EXPECT_EQ(0, off.GetRed(0, 0) + off.GetGreen(0, 0) + off.GetBlue(0, 0));

    // Scaled 6.6 times by nearest neighbour: the source pixel (15, 15) covers (99..105).
    const wxImage big = MagnifierImage(shot, wxPoint(50, 40), wxSize(20, 20), wxSize(132, 132), centre);
    EXPECT_EQ(wxColour(50, 40, 200), centre);
    EXPECT_EQ(55, big.GetRed(100, 100));
    EXPECT_EQ(45, big.GetGreen(100, 100));
}

}  // namespace

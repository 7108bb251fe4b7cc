/*
 * Turns a short name into a Shape laid out in the 24-unit grid, where y grows downwards. Icons are
 * put together from outlines, straight strokes and filled polygons that share one stroke width,
 * with small builders for figures that recur or need trigonometry. Nothing is painted and no state
 * is kept: a caller places the returned inside-test with Scaled and paints it with Canvas::Fill.
 * Touching parts overlap on purpose, so moving one coordinate can open a gap in an outline.
 */
#include "Glyphs.h"

#include <cmath>

namespace skinpaint {

namespace {
// Given in grid units, so it shrinks with the icon: placed in a 16-pixel box, a stroke is 1.9 * 16
// / 24, about 1.27 pixels wide.
constexpr double kW = 1.9;  // stroke width

// Short name that keeps the nested calls below readable, since a union joins just two shapes. A
// point under two crossing strokes is simply inside, so the order of nesting does not matter.
Shape U(const Shape& a, const Shape& b) { return Union(a, b); }

// Positions and radii follow `scale` but the stroke stays kW, so a smaller figure keeps the line
// weight of its neighbours.
Shape Person(double cx, double top, double scale) {
    const Shape head = Ring(cx, top + 4 * scale, 3.6 * scale, kW);
    // Keeps the upper part of an ellipse outline as shoulders. With top 3 and scale 1 the ellipse
    // is centred on y 20 and cut at 20.5, just below the base line at 20.3, so the two join.
    const Shape body = ClipBelow(EllipseRing(cx, top + 17 * scale, 7 * scale, 6 * scale, kW), top + 17.5 * scale);
    // The base line is pulled in by half a stroke at both ends to stay within the width of the
    // shoulders.
    return U(head, U(body, Line(cx - 7 * scale + kW / 2, top + 17.3 * scale, cx + 7 * scale - kW / 2,
                                top + 17.3 * scale, kW)));
}

Shape Bubble() {
    // The tail starts at y 15.5, above the frame's lower edge at 17, so it grows out of the
    // outline without a gap.
    return U(RoundRectRing(3, 4, 18, 13, 4, kW), Polygon({{7, 15.5}, {7, 21}, {12.5, 15.5}}));
}

Shape Arc(double cx, double cy, double r, double from, double to) {
    // An arc as a ring minus a wedge; angles in degrees, clockwise from east.
    const Shape ring = Ring(cx, cy, r, kW);
    // The test captures its values by copy because it outlives this call. The whole ring's bounds
    // are kept, which is larger than needed but cuts nothing off.
    return Shape{[=](double x, double y) {
                     if (!ring.inside(x, y)) return false;
                     double a = std::atan2(y - cy, x - cx) * 180 / M_PI;
                     // atan2 gives -180 to 180; moving the negative half up makes the angle
                     // comparable with limits from 0 to 360.
                     if (a < 0) a += 360;
                     // When `from` is greater than `to` the arc runs through east: 330 to 250
                     // keeps 330 to 360 and 0 to 250, leaving a gap of 80 degrees at the top.
                     return from <= to ? (a >= from && a <= to) : (a >= from || a <= to);
                 },
                 ring.x0, ring.y0, ring.x1, ring.y1};
}

Shape Star(double cx, double cy, double ro, double ri) {
    std::vector<std::pair<double, double>> pts;
    for (int i = 0; i < 10; ++i) {
        // Ten corners 36 degrees apart, starting straight up, alternate between the outer and
        // inner radius. For the "star" icon the first corner is (12, 3).
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double r = i % 2 ? ri : ro;
        pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return Polygon(pts);
}
}  // namespace

// The names are compared exactly, case included. A misspelt name raises no error and shows up only
// as the dot returned at the end.
Shape Glyph(const std::string& n) {
    if (n == "user") return Person(12, 3, 1.0);
    if (n == "group")
        return U(Person(9, 4, 0.85), U(Ring(16.5, 7.2, 3, kW), Line(16.5, 13, 21.5, 17.5, kW)));
    if (n == "chat") return Bubble();
    if (n == "sms")
        return U(Bubble(), U(Circle(8, 10.5, 1.3), U(Circle(12, 10.5, 1.3), Circle(16, 10.5, 1.3))));
    if (n == "mail")
        return U(RoundRectRing(3, 5.5, 18, 13, 2.5, kW), U(Line(4.5, 7.5, 12, 13, kW), Line(12, 13, 19.5, 7.5, kW)));
    if (n == "phone")
        return U(RoundRectRing(7, 2.5, 10, 19, 2.5, kW), Line(10.5, 18, 13.5, 18, kW));
    if (n == "globe")
        return U(Ring(12, 12, 9, kW), U(EllipseRing(12, 12, 4.2, 9, kW), Line(3.5, 12, 20.5, 12, kW)));
    if (n == "search") return U(Ring(10.5, 10.5, 6.5, kW), Line(15.5, 15.5, 20.5, 20.5, kW * 1.2));
    if (n == "clock") return U(Ring(12, 12, 9, kW), U(Line(12, 7, 12, 12.5, kW), Line(12, 12.5, 15.5, 14.5, kW)));
    if (n == "crop")
        return U(U(Line(7, 3, 7, 17, kW), Line(7, 17, 21, 17, kW)), U(Line(3, 7, 17, 7, kW), Line(17, 7, 17, 21, kW)));
    if (n == "cloud")
        return Minus(U(U(Circle(9, 13, 5), Circle(14.5, 10.5, 6)), RoundRect(4, 12, 17, 7, 3.5)),
                     U(U(Circle(9, 13, 5 - kW), Circle(14.5, 10.5, 6 - kW)), RoundRect(4 + kW, 12, 17 - 2 * kW, 7 - kW, 2)));
    if (n == "gear") {
        Shape s = Ring(12, 12, 6.2, kW * 1.1);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            // Teeth stand 45 degrees apart and start at radius 6, inside the rim's 6.2, so they
            // are joined to it. The first runs from (18, 12) to (20.6, 12).
            s = U(s, Line(12 + 6 * std::cos(a), 12 + 6 * std::sin(a), 12 + 8.6 * std::cos(a), 12 + 8.6 * std::sin(a),
                          2.6));
        }
        return U(s, Ring(12, 12, 2.6, kW));
    }
    if (n == "bell")
        return U(U(ClipBelow(EllipseRing(12, 12, 6.5, 8.5, kW), 12), Line(5.5 + kW / 2, 12, 4.5, 17, kW)),
                 U(Line(18.5 - kW / 2, 12, 19.5, 17, kW), U(Line(4.5, 17, 19.5, 17, kW), Circle(12, 20, 1.8))));
    // The centre sits at 12.5 because a five-pointed star reaches less far down than up: it spans
    // about y 3 to 20.2.
    if (n == "star") return Star(12, 12.5, 9.5, 4.2);
    if (n == "link")
        return U(RoundRectRing(2.5, 8, 11, 8, 4, kW), RoundRectRing(10.5, 8, 11, 8, 4, kW));
    if (n == "list")
        return U(U(Line(8.5, 7, 20, 7, kW), U(Line(8.5, 12, 20, 12, kW), Line(8.5, 17, 20, 17, kW))),
                 U(Circle(4.5, 7, 1.4), U(Circle(4.5, 12, 1.4), Circle(4.5, 17, 1.4))));
    if (n == "printer")
        return U(RoundRectRing(3, 9, 18, 9, 2, kW), U(RoundRectRing(7, 3, 10, 7, 1, kW), RoundRectRing(7, 14, 10, 7, 1, kW)));
    if (n == "home")
        return U(U(Line(3, 12, 12, 3.5, kW), Line(12, 3.5, 21, 12, kW)),
                 U(U(Line(6, 10, 6, 20.5, kW), Line(18, 10, 18, 20.5, kW)), Line(6, 20.5, 18, 20.5, kW)));
    if (n == "grid")
        return U(U(RoundRectRing(3.5, 3.5, 7, 7, 2, kW), RoundRectRing(13.5, 3.5, 7, 7, 2, kW)),
                 U(RoundRectRing(3.5, 13.5, 7, 7, 2, kW), RoundRectRing(13.5, 13.5, 7, 7, 2, kW)));
    if (n == "board")
        return U(RoundRectRing(4.5, 4, 15, 17.5, 2.5, kW),
                 U(RoundRect(8.5, 2.5, 7, 4, 1.5), U(Line(8, 11, 16, 11, kW), Line(8, 15.5, 13.5, 15.5, kW))));
    if (n == "book")
        return U(RoundRectRing(5, 3, 14, 18, 2, kW), U(Line(8.5, 3.5, 8.5, 20.5, kW), Line(11.5, 8, 16, 8, kW)));
    if (n == "left") return U(Line(15, 5, 8, 12, kW * 1.2), Line(8, 12, 15, 19, kW * 1.2));
    if (n == "right") return U(Line(9, 5, 16, 12, kW * 1.2), Line(16, 12, 9, 19, kW * 1.2));
    if (n == "up") return U(Line(5, 15, 12, 8, kW * 1.2), Line(12, 8, 19, 15, kW * 1.2));
    if (n == "down") return U(Line(5, 9, 12, 16, kW * 1.2), Line(12, 16, 19, 9, kW * 1.2));
    if (n == "plus") return U(Line(12, 5, 12, 19, kW * 1.2), Line(5, 12, 19, 12, kW * 1.2));
    if (n == "close") return U(Line(6, 6, 18, 18, kW * 1.2), Line(18, 6, 6, 18, kW * 1.2));
    if (n == "check") return U(Line(5, 12.5, 10, 17.5, kW * 1.3), Line(10, 17.5, 19.5, 7, kW * 1.3));
    // The arrowhead covers the arc's 330-degree end, near (18.9, 8). Changing the radius or the
    // angle means moving the triangle too.
    if (n == "refresh") return U(Arc(12, 12, 8, 330, 250), Polygon({{18.5, 2.5}, {19.5, 9.5}, {12.5, 8}}));
    // The arc runs from 200 degrees through the top and right to the bottom, and the arrowhead
    // covers its 200-degree end, near (6.4, 10.6).
    if (n == "undo") return U(Arc(13, 13, 7, 200, 90), Polygon({{2.5, 9.5}, {9.5, 8}, {5, 15}}));
    if (n == "stop") return RoundRectRing(5.5, 5.5, 13, 13, 2, kW);
    if (n == "rect") return RoundRectRing(4, 6, 16, 12, 1.5, kW);
    if (n == "ellipse") return EllipseRing(12, 12, 8.5, 6.5, kW);
    if (n == "text") return U(Line(5.5, 5, 18.5, 5, kW * 1.2), Line(12, 5, 12, 19.5, kW * 1.2));
    // The shaft ends at (17, 7), inside the triangle, so the stroke's end is hidden by the head.
    if (n == "arrow") return U(Line(5, 19, 17, 7, kW), Polygon({{19.5, 4.5}, {19, 12}, {12, 5}}));
    if (n == "save")
        return U(RoundRectRing(4, 4, 16, 16, 2, kW), U(RoundRectRing(8, 4, 8, 5.5, 0.5, kW), RoundRectRing(7.5, 13, 9, 7, 0.5, kW)));
    if (n == "megaphone")
        return U(Polygon({{3.5, 9}, {9, 9}, {18, 4}, {18, 20}, {9, 15}, {3.5, 15}}), Line(7, 15, 9, 20.5, kW * 1.3));
    if (n == "info") return U(Ring(12, 12, 9, kW), U(Circle(12, 7.6, 1.4), Line(12, 11, 12, 17, kW * 1.1)));
    if (n == "sun") {
        Shape s = Circle(12, 12, 4.6);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            // Unlike the gear's teeth, the rays start at radius 7, clear of the 4.6 disc, so they
            // stay separate from it.
            s = U(s, Line(12 + 7 * std::cos(a), 12 + 7 * std::sin(a), 12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a), kW));
        }
        return s;
    }
    if (n == "hall") return U(Polygon({{12, 3}, {21, 8}, {3, 8}}), U(U(Line(6, 10, 6, 18, kW), Line(12, 10, 12, 18, kW)), U(Line(18, 10, 18, 18, kW), Line(3, 20, 21, 20, kW))));
    if (n == "news") return U(RoundRectRing(3, 4.5, 18, 15, 2, kW), U(Line(6.5, 9, 17.5, 9, kW), U(Line(6.5, 12.5, 17.5, 12.5, kW), Line(6.5, 16, 13, 16, kW))));
    if (n == "secretary") return U(Person(12, 3, 1.0), Line(9.5, 18, 14.5, 18, kW));
    if (n == "video") return U(RoundRectRing(2.5, 6.5, 13, 11, 2, kW), Polygon({{16, 10.5}, {21.5, 7}, {21.5, 17}, {16, 13.5}}));
    if (n == "todo") return U(RoundRectRing(4, 4, 16, 16, 3, kW), U(Line(8, 12, 11, 15, kW), Line(11, 15, 16.5, 9, kW)));
    if (n == "pen") return U(Line(5, 19, 17, 7, kW * 1.4), Line(17, 7, 19, 5, kW * 2));
    if (n == "chatroom") return U(RoundRectRing(2.5, 3, 14, 10, 3, kW), U(RoundRectRing(8.5, 10, 13, 9.5, 3, kW), Polygon({{16, 19}, {19, 19}, {19, 22}})));
    // Unknown names end here, so callers always get a shape that can be drawn.
    return Circle(12, 12, 3);
}

}  // namespace skinpaint

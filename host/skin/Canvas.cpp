/*
 * Paints anti-aliased vector shapes into a floating-point RGBA pixel buffer and converts the
 * result to wxImage. A shape is a point test plus a bounding box; the combining functions wrap the
 * tests of their operands and derive a new box. FillGradient samples the test inside that box and
 * hands each pixel's coverage to Blend, so a box that is too small cuts the shape off. Later fills
 * lie over earlier ones, and the export methods only read the buffer.
 */
#include "Canvas.h"

#include <wx/palette.h>
#include <wx/quantize.h>

#include <algorithm>

namespace skinpaint {

// Takes 0xRRGGBB and ignores higher bits: 0xff8000 gives r = 1, g = 128/255 (about 0.502) and b =
// 0.
Rgb Hex(unsigned v) {
    return Rgb{((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}

Rgb Mix(const Rgb& a, const Rgb& b, double t) {
    return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Shape RoundRect(double x, double y, double w, double h, double r) {
    // Limiting the radius to half the shorter side keeps the lower clamp bounds below from passing
    // the upper ones, which std::clamp requires.
    r = std::min(r, std::min(w, h) / 2);
    return Shape{[=](double px, double py) {
                     if (px < x || py < y || px > x + w || py > y + h) return false;
                     // The nearest point of the inner rectangle that holds the corner centres.
                     // Along a straight edge one of the two distances is zero, so only the corners
                     // are rounded.
                     const double cx = std::clamp(px, x + r, x + w - r);
                     const double cy = std::clamp(py, y + r, y + h - r);
                     return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
                 },
                 x, y, x + w, y + h};
}

Shape Circle(double cx, double cy, double r) {
    return Ellipse(cx, cy, r, r);
}

Shape Ellipse(double cx, double cy, double rx, double ry) {
    return Shape{[=](double px, double py) {
                     const double dx = (px - cx) / rx, dy = (py - cy) / ry;
                     return dx * dx + dy * dy <= 1.0;
                 },
                 cx - rx, cy - ry, cx + rx, cy + ry};
}

Shape Ring(double cx, double cy, double r, double width) {
    return EllipseRing(cx, cy, r, r, width);
}

Shape EllipseRing(double cx, double cy, double rx, double ry, double width) {
    return Minus(Ellipse(cx, cy, rx, ry), Ellipse(cx, cy, rx - width, ry - width));
}

Shape RoundRectRing(double x, double y, double w, double h, double r, double width) {
    // The inner radius shrinks by the band width, which keeps both arcs on the same centre; a
    // radius smaller than the width leaves square inner corners.
    return Minus(RoundRect(x, y, w, h, r),
                 RoundRect(x + width, y + width, w - 2 * width, h - 2 * width, std::max(0.0, r - width)));
}

Shape Line(double x1, double y1, double x2, double y2, double width) {
    const double rad = width / 2;
    return Shape{[=](double px, double py) {
                     const double dx = x2 - x1, dy = y2 - y1;
                     const double len2 = dx * dx + dy * dy;
                     // Position of the point's projection along the segment, 0 at the first end
                     // and 1 at the second. Clamping it gives round caps, and a segment of zero
                     // length becomes a dot.
                     double t = len2 > 0 ? ((px - x1) * dx + (py - y1) * dy) / len2 : 0;
                     t = std::clamp(t, 0.0, 1.0);
                     const double qx = x1 + t * dx - px, qy = y1 + t * dy - py;
                     return qx * qx + qy * qy <= rad * rad;
                 },
                 std::min(x1, x2) - rad, std::min(y1, y2) - rad, std::max(x1, x2) + rad, std::max(y1, y2) + rad};
}

Shape Polygon(std::vector<std::pair<double, double>> pts) {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (auto& p : pts) {
        x0 = std::min(x0, p.first);
        y0 = std::min(y0, p.second);
        x1 = std::max(x1, p.first);
        y1 = std::max(y1, p.second);
    }
    // Even-odd rule: each edge crossed to the right of the point flips the state, so doubly
    // enclosed areas are holes. An empty list never enters the loop and contains no point.
    return Shape{[pts](double px, double py) {
                     bool in = false;
                     for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                         const auto& a = pts[i];
                         const auto& b = pts[j];
                         // Comparing both ends with the same strict test counts a shared vertex
                         // once and skips horizontal edges, so the division below never has a zero
                         // divisor.
                         if ((a.second > py) != (b.second > py) &&
                             px < (b.first - a.first) * (py - a.second) / (b.second - a.second) + a.first)
                             in = !in;
                     }
                     return in;
                 },
                 x0, y0, x1, y1};
}

Shape Union(const Shape& a, const Shape& b) {
    return Shape{[a, b](double x, double y) { return a.inside(x, y) || b.inside(x, y); }, std::min(a.x0, b.x0),
                 std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

Shape Minus(const Shape& a, const Shape& b) {
    // Taking b away cannot enlarge a, so the box of a still covers the result.
    return Shape{[a, b](double x, double y) { return a.inside(x, y) && !b.inside(x, y); }, a.x0, a.y0, a.x1, a.y1};
}

Shape ClipBelow(const Shape& a, double maxY) {
    return Shape{[a, maxY](double x, double y) { return y <= maxY && a.inside(x, y); }, a.x0, a.y0, a.x1,
                 std::min(a.y1, maxY)};
}

Shape Scaled(const Shape& s, double x, double y, double size) {
    // Shapes to be scaled are drawn on a 24-unit grid. With x = 10 and size = 48, k is 2 and pixel
    // position 34 is tested at (34 - 10) / 2 = 12. The size must be positive.
    const double k = size / 24.0;
    return Shape{[s, x, y, k](double px, double py) { return s.inside((px - x) / k, (py - y) / k); }, x + s.x0 * k,
                 y + s.y0 * k, x + s.x1 * k, y + s.y1 * k};
}

// Four doubles per pixel, in the order r, g, b, alpha; all zero means fully transparent.
Canvas::Canvas(int width, int height) : m_w(width), m_h(height), m_px(static_cast<size_t>(width) * height * 4, 0.0) {}

Canvas::Canvas(int width, int height, const Rgb& fill) : Canvas(width, height) {
    Clear(fill);
}

void Canvas::Clear(const Rgb& c) {
    for (size_t i = 0; i < m_px.size(); i += 4) {
        m_px[i] = c.r;
        m_px[i + 1] = c.g;
        m_px[i + 2] = c.b;
        m_px[i + 3] = 1.0;
    }
}

// Source-over blending with colours not multiplied by alpha. Half-opaque c on an empty pixel
// stores c with alpha 0.5; on an opaque pixel it stores the average with alpha 1. Coordinates are
// not checked here, so the caller must clip them.
void Canvas::Blend(int x, int y, const Rgb& c, double a) {
    double* p = &m_px[(static_cast<size_t>(y) * m_w + x) * 4];
    const double outA = a + p[3] * (1 - a);
    // Nothing to show, and dividing by outA would fail.
    if (outA <= 0) return;
    p[0] = (c.r * a + p[0] * p[3] * (1 - a)) / outA;
    p[1] = (c.g * a + p[1] * p[3] * (1 - a)) / outA;
    p[2] = (c.b * a + p[2] * p[3] * (1 - a)) / outA;
    p[3] = outA;
}

void Canvas::Fill(const Shape& shape, const Rgb& colour, double alpha) {
    FillGradient(shape, colour, colour, 0, 1, alpha);
}

void Canvas::FillGradient(const Shape& shape, const Rgb& top, const Rgb& bottom, double y0, double y1, double alpha) {
    // The box is widened by a pixel for rounding and then clipped to the canvas, which keeps the
    // index in Blend within range.
    const int xs = std::max(0, static_cast<int>(std::floor(shape.x0)) - 1);
    const int ys = std::max(0, static_cast<int>(std::floor(shape.y0)) - 1);
    const int xe = std::min(m_w - 1, static_cast<int>(std::ceil(shape.x1)) + 1);
    const int ye = std::min(m_h - 1, static_cast<int>(std::ceil(shape.y1)) + 1);
    constexpr int kSub = 4;
    for (int y = ys; y <= ye; ++y) {
        // The colour is taken at the centre of the row. An empty or reversed range uses the top
        // colour throughout.
        const double t = y1 > y0 ? std::clamp((y + 0.5 - y0) / (y1 - y0), 0.0, 1.0) : 0.0;
        const Rgb c = Mix(top, bottom, t);
        for (int x = xs; x <= xe; ++x) {
            int hits = 0;
            for (int sy = 0; sy < kSub; ++sy)
                for (int sx = 0; sx < kSub; ++sx)
                    if (shape.inside(x + (sx + 0.5) / kSub, y + (sy + 0.5) / kSub)) ++hits;
            if (hits) Blend(x, y, c, alpha * hits / double(kSub * kSub));
        }
    }
}

Canvas Canvas::Crop(int x, int y, int w, int h) const {
    Canvas out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // The rectangle may reach past the canvas; pixels out there stay transparent in the
            // result.
            if (x + i < 0 || y + j < 0 || x + i >= m_w || y + j >= m_h) continue;
            const double* s = &m_px[(static_cast<size_t>(y + j) * m_w + x + i) * 4];
            double* d = &out.m_px[(static_cast<size_t>(j) * w + i) * 4];
            for (int k = 0; k < 4; ++k) d[k] = s[k];
        }
    return out;
}

wxImage Canvas::ToImage(const Rgb& matte) const {
    // The buffer is left uncleared because the loop writes every pixel.
    wxImage image(m_w, m_h, false);
    unsigned char* data = image.GetData();
    for (int i = 0; i < m_w * m_h; ++i) {
        const double* p = &m_px[static_cast<size_t>(i) * 4];
        const double a = p[3];
        data[i * 3] = static_cast<unsigned char>(std::lround((p[0] * a + matte.r * (1 - a)) * 255));
        data[i * 3 + 1] = static_cast<unsigned char>(std::lround((p[1] * a + matte.g * (1 - a)) * 255));
        data[i * 3 + 2] = static_cast<unsigned char>(std::lround((p[2] * a + matte.b * (1 - a)) * 255));
    }
    return image;
}

wxImage Canvas::ToPalettedImage(const Rgb& matte, int colours) const {
    wxImage paletted;
    wxPalette* palette = nullptr;
    // A palette has no partial transparency, so the pixels are laid over the matte before the
    // colours are reduced. On failure the caller gets an invalid image.
    if (!wxQuantize::Quantize(ToImage(matte), paletted, &palette, colours, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE))
        return wxImage();
    paletted.SetPalette(*palette);
    // Quantize allocates the palette and leaves it to the caller; the image holds its own
    // reference by now.
    delete palette;
    return paletted;
}

wxImage Canvas::ToImageWithAlpha() const {
    // Used only to get an image of the right size: the loop below replaces the colours that were
    // darkened by the black matte with the plain ones, as wxImage keeps alpha separate.
    wxImage image = ToImage(Rgb{0, 0, 0});
    unsigned char* data = image.GetData();
    image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    for (int i = 0; i < m_w * m_h; ++i) {
        const double* p = &m_px[static_cast<size_t>(i) * 4];
        alpha[i] = static_cast<unsigned char>(std::lround(p[3] * 255));
        data[i * 3] = static_cast<unsigned char>(std::lround(p[0] * 255));
        data[i * 3 + 1] = static_cast<unsigned char>(std::lround(p[1] * 255));
        data[i * 3 + 2] = static_cast<unsigned char>(std::lround(p[2] * 255));
    }
    return image;
}

}  // namespace skinpaint

#pragma once
// A small anti-aliased painter for the default skin's pictures: shapes are
// inside-tests sampled 4 x 4 per pixel, so it needs no display and no fonts.
#include <cmath>
#include <functional>
#include <vector>

#include <wx/image.h>

namespace skinpaint {

struct Rgb {
    double r = 0, g = 0, b = 0;
};
Rgb Hex(unsigned value);
Rgb Mix(const Rgb& a, const Rgb& b, double t);

struct Shape {
    std::function<bool(double, double)> inside;
    double x0, y0, x1, y1;  // bounds
};

Shape RoundRect(double x, double y, double w, double h, double r);
Shape Circle(double cx, double cy, double r);
Shape Ellipse(double cx, double cy, double rx, double ry);
Shape Ring(double cx, double cy, double r, double width);
Shape EllipseRing(double cx, double cy, double rx, double ry, double width);
Shape RoundRectRing(double x, double y, double w, double h, double r, double width);
Shape Line(double x1, double y1, double x2, double y2, double width);
Shape Polygon(std::vector<std::pair<double, double>> points);
Shape Union(const Shape& a, const Shape& b);
Shape Minus(const Shape& a, const Shape& b);
/// The part of `a` with y at most `maxY`.
Shape ClipBelow(const Shape& a, double maxY);
/// Shape in a 24-unit design grid placed into the box (x, y, size).
Shape Scaled(const Shape& s, double x, double y, double size);

class Canvas {
public:
    Canvas(int width, int height);
    Canvas(int width, int height, const Rgb& fill);
    int Width() const { return m_w; }
    int Height() const { return m_h; }

    void Fill(const Shape& shape, const Rgb& colour, double alpha = 1.0);
    /// Fills with a vertical gradient from `top` at y0 to `bottom` at y1.
    void FillGradient(const Shape& shape, const Rgb& top, const Rgb& bottom, double y0, double y1, double alpha = 1.0);
    void Clear(const Rgb& colour);
    /// A copy of the area (x, y, w, h).
    Canvas Crop(int x, int y, int w, int h) const;

    /// An opaque image (alpha dropped over `matte` where the canvas is not covered).
    wxImage ToImage(const Rgb& matte) const;
    /// An opaque image with a palette of at most `colours` (GIF frames need one);
    /// an invalid image when it cannot be made.
    wxImage ToPalettedImage(const Rgb& matte, int colours) const;
    /// An image with its alpha, for icons.
    wxImage ToImageWithAlpha() const;

private:
    void Blend(int x, int y, const Rgb& c, double a);
    int m_w, m_h;
    std::vector<double> m_px;  // r, g, b, a per pixel; straight alpha
};

}  // namespace skinpaint

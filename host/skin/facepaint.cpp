// Draws the chat's pictures: the waiting and failure pictures of the picture
// cache and the small set of built-in faces, all GIF; and the screen
// capture's selection cursor and tip background.
//
// Usage: talvix-facepaint OUTPUT_FOLDER   (writes OUTPUT_FOLDER/locale/images, locale/faces and DEFAULT)
#include <cmath>
#include <cstdio>

#include <wx/filename.h>
#include <wx/anidecod.h>
#include <wx/imagbmp.h>
#include <wx/imaggif.h>
#include <wx/init.h>
#include <wx/wfstream.h>

#include "Canvas.h"

using namespace skinpaint;

namespace {

const Rgb kWhite = Hex(0xFFFFFF);
const Rgb kBlue = Hex(0x2F6FDE);
const Rgb kRed = Hex(0xD64541);
const Rgb kFace = Hex(0xF7C948);
const Rgb kInk = Hex(0x3D2C00);

wxImage Paletted(const Canvas& canvas) {
    return canvas.ToPalettedImage(kWhite, 64);
}

bool WriteGif(const wxString& path, const wxImageArray& frames, int delayMs) {
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0755, wxPATH_MKDIR_FULL);
    wxFileOutputStream stream(path);
    wxGIFHandler gif;
    return stream.IsOk() && gif.SaveAnimation(frames, &stream, false, delayMs);
}

/// A ring of dots whose bright dot goes round.
wxImageArray Waiting() {
    const int size = 24, dots = 8;
    wxImageArray frames;
    for (int frame = 0; frame < dots; ++frame) {
        Canvas c(size, size, kWhite);
        for (int i = 0; i < dots; ++i) {
            const double angle = 2 * M_PI * i / dots - M_PI / 2;
            const double alpha = 1.0 - 0.8 * ((frame - i + dots) % dots) / (dots - 1);
            c.Fill(Circle(12 + 8 * std::cos(angle), 12 + 8 * std::sin(angle), 2.2), kBlue, alpha);
        }
        frames.Add(Paletted(c));
    }
    return frames;
}

/// A broken-picture mark: a frame with a red cross.
wxImageArray Failed() {
    Canvas c(24, 24, kWhite);
    c.Fill(RoundRectRing(2, 2, 20, 20, 3, 1.5), kRed);
    c.Fill(Line(7, 7, 17, 17, 2.2), kRed);
    c.Fill(Line(17, 7, 7, 17, 2.2), kRed);
    wxImageArray frames;
    frames.Add(Paletted(c));
    return frames;
}

/// One face: a yellow disc with eyes and a mouth given as a shape.
wxImageArray Face(const Shape& mouth, bool wink) {
    Canvas c(24, 24, kWhite);
    c.Fill(Circle(12, 12, 10.5), kFace);
    c.Fill(Ring(12, 12, 10.5, 1.2), kInk);
    c.Fill(Circle(8.5, 9.5, 1.6), kInk);
    if (wink)
        c.Fill(Line(13.5, 9.5, 17, 9.5, 1.4), kInk);
    else
        c.Fill(Circle(15.5, 9.5, 1.6), kInk);
    c.Fill(mouth, kInk);
    wxImageArray frames;
    frames.Add(Paletted(c));
    return frames;
}

/// The screen capture's selection cursor: a cross whose centre is its top-left
/// pixel (the capture loads it with the hot spot there), with a small frame.
bool WriteSelectCursor(const wxString& path) {
    Canvas c(32, 32);
    c.Fill(Line(0.5, 0, 0.5, 15, 1.0), Hex(0x000000));
    c.Fill(Line(0, 0.5, 15, 0.5, 1.0), Hex(0x000000));
    c.Fill(Line(1.5, 1, 1.5, 14, 1.0), kWhite);
    c.Fill(Line(1, 1.5, 14, 1.5, 1.0), kWhite);
    c.Fill(RoundRectRing(5, 5, 9, 9, 0, 1.0), kBlue);
    wxImage image = c.ToImageWithAlpha();
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, 0);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, 0);
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0755, wxPATH_MKDIR_FULL);
    return image.SaveFile(path, wxBITMAP_TYPE_CUR);
}

/// The capture tip's background: a pale panel with a thin border.
bool WriteTipBackground(const wxString& path) {
    Canvas c(324, 231, kWhite);
    c.FillGradient(RoundRect(0, 0, 324, 231, 0), Hex(0xF7FAFF), Hex(0xE4ECF8), 0, 231);
    c.Fill(RoundRectRing(0, 0, 324, 231, 0, 1.0), Hex(0x7E90A4));
    wxImage image = c.ToImage(kWhite);
    image.SetOption(wxIMAGE_OPTION_BMP_FORMAT, wxBMP_24BPP);
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0755, wxPATH_MKDIR_FULL);
    return image.SaveFile(path, wxBITMAP_TYPE_BMP);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: talvix-facepaint OUTPUT_FOLDER\n");
        return 2;
    }
    wxInitializer init;
    if (!init.IsOk()) return 1;
    const wxString root = wxString::FromUTF8(argv[1]);
    const Shape smile = Minus(Ring(12, 12, 6.5, 1.6), Polygon({{0, 0}, {24, 0}, {24, 13}, {0, 13}}));
    const Shape sad = Minus(Ring(12, 20, 6, 1.6), Polygon({{0, 16}, {24, 16}, {24, 24}, {0, 24}}));
    const Shape flat = Line(8, 16, 16, 16, 1.6);
    const Shape open = Circle(12, 16, 2.6);
    bool ok = WriteGif(root + "/locale/images/Waiting.gif", Waiting(), 100) &&
              WriteGif(root + "/locale/images/load_failed.gif", Failed(), 0) &&
              WriteGif(root + "/locale/faces/smile.gif", Face(smile, false), 0) &&
              WriteGif(root + "/locale/faces/wink.gif", Face(smile, true), 0) &&
              WriteGif(root + "/locale/faces/sad.gif", Face(sad, false), 0) &&
              WriteGif(root + "/locale/faces/neutral.gif", Face(flat, false), 0) &&
              WriteGif(root + "/locale/faces/surprised.gif", Face(open, false), 0);
    wxImage::AddHandler(new wxCURHandler);
    ok = ok && WriteSelectCursor(root + "/locale/images/select.cur") &&
         WriteTipBackground(root + "/DEFAULT/screenTipBk.bmp");
    if (!ok) std::fprintf(stderr, "talvix-facepaint: cannot write the chat pictures\n");
    return ok ? 0 : 1;
}

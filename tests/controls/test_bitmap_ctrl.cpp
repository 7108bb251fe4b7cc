// Bitmap helpers and the image control.
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

#include "DaxBitmapCtrl.h"
#include "DaxImageCtrl.h"
#include "controls_fixture.h"

using talvix::test::ControlsTest;
using talvix::test::TempDir;

namespace {
// Checks the bitmap helpers through pixels read back from pictures made in memory, and the image
// control through what it paints on screen. SolidImage supplies one-colour pictures, At and Drawn
// read results back, and Near compares colours that went through lossy JPEG. The control test
// needs a real file beside the running program, so DefaultPicture puts it there before the control
// is made and undoes this when the test ends.
wxImage SolidImage(int w, int h, const wxColour& c) {
    wxImage img(w, h);
    img.SetRGB(wxRect(0, 0, w, h), c.Red(), c.Green(), c.Blue());
    return img;
}

// Converts the whole bitmap on each call, which suits a few sample points; Drawn converts once for
// its full scan. The point must lie inside the picture.
wxColour At(const wxBitmap& bmp, int x, int y) {
    const wxImage img = bmp.ConvertToImage();
    return wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y));
}

/// Bounding box of the pixels that differ from `background`.
wxRect Drawn(const wxBitmap& bmp, const wxColour& background) {
    const wxImage img = bmp.ConvertToImage();
    // The limits start inverted, so the first differing pixel sets all four, and maxX stays -1
    // only when no pixel differs.
    int minX = img.GetWidth(), minY = img.GetHeight(), maxX = -1, maxY = -1;
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if (wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)) != background) {
                minX = std::min(minX, x), minY = std::min(minY, y);
                maxX = std::max(maxX, x), maxY = std::max(maxY, y);
            }
    // The two-point wxRect includes both corners, so one pixel at (5, 5) gives a 1 x 1 box and
    // GetRight() is the last drawn column. With nothing drawn, the default wxRect makes IsEmpty()
    // true.
    return maxX < 0 ? wxRect() : wxRect(wxPoint(minX, minY), wxPoint(maxX, maxY));
}

// Each channel is judged on its own: with the default tolerance, 230 accepts 206 up to the top of
// the range.
bool Near(const wxColour& a, const wxColour& b, int tolerance = 24) {
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}
}  // namespace

TEST(DaxBitmapCtrl, LoadScaleAndRecordedSize) {
    // PNG files can be written and read only once their image handler is registered, so this comes
    // before the first SaveFile.
    talvix::test::InitImageHandlers();
    TempDir tmp;
    // The two pictures differ in size, 40 x 30 and 20 x 20, so each size check below tells which
    // file or which recorded size it came from.
    ASSERT_TRUE(SolidImage(40, 30, *wxRED).SaveFile(tmp.Path("a.png"), wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(SolidImage(20, 20, *wxGREEN).SaveFile(tmp.Path("b.png"), wxBITMAP_TYPE_PNG));

    DaxBitmapCtrl ctrl(tmp.Path("a.png"), wxBITMAP_TYPE_ANY);
    ASSERT_TRUE(ctrl.IsOk());
    EXPECT_EQ(wxBITMAP_TYPE_PNG, ctrl.GetBitmapType()) << "type found by extension";
    EXPECT_EQ(wxSize(40, 30), wxSize(ctrl.GetRecordedWidth(), ctrl.GetRecordedHeight()));
    ctrl.SetSize(10, 5);
    EXPECT_EQ(wxSize(10, 5), ctrl.GetBitmap().GetSize());
    ctrl.SetSize(0, 0);
    EXPECT_EQ(wxSize(40, 30), ctrl.GetBitmap().GetSize()) << "(0, 0) is the size at loading";
    ctrl.LoadBitmap(tmp.Path("b.png"), wxBITMAP_TYPE_ANY);
    EXPECT_EQ(wxSize(20, 20), ctrl.GetBitmap().GetSize());
    // The picture now held is 20 x 20 itself, so 40 x 30 can only come from the size recorded for
    // a.png.
    ctrl.SetSize(0, 0);
    EXPECT_EQ(wxSize(40, 30), ctrl.GetBitmap().GetSize()) << "a later load keeps the old recorded size";
    EXPECT_EQ(wxSize(7, 9), ctrl.GetBitmap(7, 9).GetSize());
    EXPECT_EQ(wxSize(40, 30), ctrl.GetBitmap().GetSize()) << "a scaled copy leaves the held picture";

    // A missing file leaves the picture as it was, and the type "any".
    const wxBitmap before = ctrl.GetBitmap();
    ctrl.LoadBitmap(tmp.Path("missing.png"), wxBITMAP_TYPE_ANY);
    // IsSameAs compares the shared bitmap data and not the pixels, so even an equal picture loaded
    // afresh would fail here.
    EXPECT_TRUE(ctrl.GetBitmap().IsSameAs(before));
    EXPECT_EQ(wxBITMAP_TYPE_ANY, ctrl.GetBitmapType());

    // With no picture held, the grey and scaled copies come back as invalid bitmaps, which callers
    // have to test with IsOk().
    DaxBitmapCtrl empty(wxString(), wxBITMAP_TYPE_ANY);
    EXPECT_FALSE(empty.IsOk());
    EXPECT_FALSE(empty.GetGreyBitmap().IsOk());
    EXPECT_FALSE(empty.GetBitmap(5, 5).IsOk());
}

TEST(DaxBitmapCtrl, FontsAndTextPlacement) {
    DaxBitmapCtrl ctrl(wxBitmap(SolidImage(120, 60, *wxBLACK)));
    EXPECT_EQ(8, ctrl.GetFont().GetPointSize());
    EXPECT_EQ(0, ctrl.GetCharHeight()) << "sizes stay 0 until a font is set";
    ctrl.SetFont(14, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, wxEmptyString,
                 wxFONTENCODING_DEFAULT);
    EXPECT_GT(ctrl.GetCharHeight(), 0);
    EXPECT_GT(ctrl.GetCharWidth(), 0);
    // White text on a black picture lets Drawn return the box of the text alone.
    ctrl.SetFontColour(*wxWHITE);

    const wxRect bottomRight = Drawn(ctrl.GetTextBitmap("MW", DaxBitmapCtrl::AlignRight | DaxBitmapCtrl::AlignBottom),
                                     *wxBLACK);
    // The picture is 120 x 60, so the last column is 119 and the last row 59. The limits leave
    // room for side bearings and for the descent below capital letters, which varies with the
    // font.
    EXPECT_GE(bottomRight.GetRight(), 110);
    EXPECT_GE(bottomRight.GetBottom(), 45);
    EXPECT_GT(bottomRight.GetLeft(), 60);
    const wxRect leftWins = Drawn(ctrl.GetTextBitmap("MW", DaxBitmapCtrl::AlignLeft | DaxBitmapCtrl::AlignHCentre),
                                  *wxBLACK);
    EXPECT_LE(leftWins.GetLeft(), 3) << "the first horizontal bit wins";
    EXPECT_LE(leftWins.GetTop(), 10) << "no vertical bit: top";
    EXPECT_TRUE(Drawn(ctrl.GetBitmap(), *wxBLACK).IsEmpty()) << "the held picture is untouched";
}

TEST(DaxBitmapCtrl, GreyWrapAndBorder) {
    // Pure red makes the grey level easy to work out: the usual weight for red is 0.299, and 0.299
    // * 200 = 59.8, so 60 give or take rounding.
    DaxBitmapCtrl ctrl(wxBitmap(SolidImage(20, 10, wxColour(200, 0, 0))));
    const wxColour grey = At(ctrl.GetGreyBitmap(), 5, 5);
    EXPECT_EQ(grey.Red(), grey.Green());
    EXPECT_EQ(grey.Red(), grey.Blue());
    EXPECT_NEAR(60, grey.Red(), 1);

    const wxBitmap wrapped = ctrl.GetWrapBitmap(4, 2, wxBitmap(SolidImage(3, 3, *wxGREEN)));
    // The 3 x 3 picture placed at (4, 2) covers columns 4 to 6 and rows 2 to 4. (4, 2) and (6, 4)
    // are its outer corners and (7, 5) is the first point beyond them.
    EXPECT_EQ(*wxGREEN, At(wrapped, 4, 2));
    EXPECT_EQ(*wxGREEN, At(wrapped, 6, 4));
    EXPECT_EQ(wxColour(200, 0, 0), At(wrapped, 7, 5));

    const wxBitmap framed = ctrl.GetBorderBitmap(1, *wxBLUE);
    EXPECT_EQ(*wxBLUE, At(framed, 0, 5));
    EXPECT_EQ(*wxBLUE, At(framed, 10, 0));
    EXPECT_EQ(wxColour(200, 0, 0), At(framed, 10, 5)) << "only the lines are drawn";
    // The same point that is blue in the framed copy is still red here, so the frame went onto a
    // copy.
    EXPECT_EQ(wxColour(200, 0, 0), At(ctrl.GetBitmap(), 0, 5));
}

namespace {
/// Puts a picture of ours at the install folder's "default.jpg" for one test,
/// keeping any file that was there.
class DefaultPicture {
public:
    explicit DefaultPicture(const wxImage& image)
        : m_path(wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath() + "/default.jpg") {
        // m_kept becomes true only if the rename worked, so the destructor never tries to bring
        // back a file that was not moved.
        if (wxFileExists(m_path)) m_kept = wxRenameFile(m_path, m_path + ".kept");
        ok = image.SaveFile(m_path, wxBITMAP_TYPE_JPEG);
    }
    // Our picture is removed first to free the name, then a file moved aside returns to it. If
    // there was none, the folder ends up without a default.jpg, as before.
    ~DefaultPicture() {
        wxRemoveFile(m_path);
        if (m_kept) wxRenameFile(m_path + ".kept", m_path);
    }
    const wxString& Path() const { return m_path; }
    // A constructor has no return value, so the result of saving is kept here for the test to
    // check before going on.
    bool ok = false;

private:
    wxString m_path;
    bool m_kept = false;
};
}  // namespace

TEST_F(ControlsTest, ImageControlShowsTheInstallFoldersDefaultPicture) {
    const wxColour picture(230, 140, 20);
    // Must outlive the control's painting: the file disappears when this object goes out of scope
    // at the end of the test.
    DefaultPicture file(SolidImage(120, 120, picture));
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(file.Path(), DaxImageCtrl::FindDefaultPicture());

    // The path given here is not that of the default picture, yet the shot below must show the
    // default picture's colour.
    auto* image = new DaxImageCtrl(panel, wxID_ANY, "some/other/picture.png", wxPoint(10, 10), wxSize(122, 122));
    Settle();
    wxImage shot = Grab(image);
    // JPEG changes colours slightly, so the picture is compared with Near, while the plain blue
    // around it must match exactly.
    EXPECT_TRUE(Near(picture, Pixel(shot, 40, 50)));
    EXPECT_EQ(*wxBLUE, Pixel(shot, 100, 50)) << "the picture covers 80 x 100 only";
    EXPECT_EQ(*wxBLUE, Pixel(shot, 40, 110));

    image->DrawGrey();
    Settle();
    shot = Grab(image);
    EXPECT_EQ(1, image->GetMode());
    const wxColour grey = Pixel(shot, 40, 50);
    // Comparing the pixel with its own red value in all three channels proves it is grey without
    // fixing how dark it is.
    EXPECT_TRUE(Near(grey, wxColour(grey.Red(), grey.Red(), grey.Red()), 2));
    // Column 100 was blue in the first shot because it lies beyond the 80 columns drawn then; now
    // it must match the inside of the picture.
    EXPECT_TRUE(Near(grey, Pixel(shot, 100, 50), 2)) << "the grey picture is drawn whole";
    image->DrawImage();
    EXPECT_EQ(0, image->GetMode());
}

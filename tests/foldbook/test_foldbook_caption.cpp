// What a caption shows: its tiled picture through the mask, following the
// pointer (normal, hover, pressed), and its label in the caption colour.
#include <gtest/gtest.h>

#include <wx/uiaction.h>

#include "event_pump.h"
#include "foldbook_fixture.h"

using talvix::test::FoldBookTest;
using talvix::test::PumpUntil;
using talvix::test::kSlowWaitMs;
using talvix::test::SolidBitmap;

namespace {
const wxColour kMaskColour(255, 0, 255);
const wxColour kNormal(30, 60, 200);
const wxColour kHover(30, 180, 60);
const wxColour kPressed(200, 30, 30);
const wxColour kLabel(250, 240, 20);

/// 8 x 20: the left half `colour`, the right half cut away by the mask.
wxBitmap HalfMasked(const wxColour& colour) {
    wxImage image(8, 20);
    image.SetRGB(wxRect(0, 0, 4, 20), colour.Red(), colour.Green(), colour.Blue());
    image.SetRGB(wxRect(4, 0, 4, 20), kMaskColour.Red(), kMaskColour.Green(), kMaskColour.Blue());
    image.SetMaskColour(kMaskColour.Red(), kMaskColour.Green(), kMaskColour.Blue());
    return wxBitmap(image);
}

// Away from the label: x = 200 starts a tile (opaque), x = 205 lies in its masked half.
const wxPoint kOpaque(201, 10);
const wxPoint kMasked(205, 10);
}  // namespace

TEST_F(FoldBookTest, CaptionPictureFollowsThePointerAndLabelUsesCaptionColour) {
    wxKespFoldBook* book = MakeBook(kespFOLD_EXPAND_ONLYONE, {300, 200});
    book->SetCaptionBitmap(HalfMasked(kNormal), HalfMasked(kHover), HalfMasked(kPressed));
    const wxFont font(wxFontInfo(11).Bold());
    book->SetCaptionFont(font, kLabel);
    wxKespFoldItem* page = book->CreateFoldItem("IIII MMMM", MakePageWindow(50), true);
    wxWindow* caption = CaptionOf(page);
    Settle();

    auto shows = [&](const wxColour& colour) {
        return PumpUntil([&] { return Pixel(Grab(caption), kOpaque.x, kOpaque.y) == colour; }, kSlowWaitMs);
    };
    ASSERT_TRUE(shows(kNormal)) << Pixel(Grab(caption), kOpaque.x, kOpaque.y);
    const wxImage normal = Grab(caption);
    for (int x : {0, 3, 8, 296}) EXPECT_EQ(kNormal, Pixel(normal, x, 19)) << "tile column at " << x;
    EXPECT_NE(kMaskColour, Pixel(normal, kMasked.x, kMasked.y));
    EXPECT_NE(kNormal, Pixel(normal, kMasked.x, kMasked.y));
    // The label: drawn from (4, 2) in the caption colour, nowhere near the right end.
    const int textWidth = TextWidth("IIII MMMM", font);
    EXPECT_TRUE(HasColourNear(normal, wxRect(4, 2, textWidth, 16), kLabel));
    EXPECT_FALSE(HasColourNear(normal, wxRect(0, 0, 3, 20), kLabel));
    EXPECT_FALSE(HasColourNear(normal, wxRect(textWidth + 10, 0, 300 - textWidth - 10, 20), kLabel));

    MovePointer(caption, wxPoint(150, 10));
    EXPECT_TRUE(shows(kHover)) << "hover";
    wxUIActionSimulator sim;
    sim.MouseDown();
    EXPECT_TRUE(shows(kPressed)) << "pressed";
    sim.MouseUp();
    EXPECT_TRUE(shows(kHover)) << "released";
    MovePointer(page->GetFoldWindow(), wxPoint(150, 25));
    EXPECT_TRUE(shows(kNormal)) << "left";
    EXPECT_TRUE(page->IsExpand());
}

TEST_F(FoldBookTest, CaptionWithoutPicturesDrawsItsLabelInBlack) {
    wxKespFoldBook* book = MakeBook(kespFOLD_EXPAND_ONLYONE, {300, 200});
    wxKespFoldItem* page = book->CreateFoldItem("IIII MMMM", true);
    EXPECT_EQ("IIII MMMM", page->GetLabel());
    wxWindow* caption = CaptionOf(page);
    Settle();
    EXPECT_TRUE(
        PumpUntil([&] { return HasColourNear(Grab(caption), wxRect(4, 2, 60, 16), *wxBLACK, 30); }, kSlowWaitMs));

    page->SetLabel("Other");
    EXPECT_EQ("Other", page->GetLabel());
    // Each new picture set shows at once, not only the first.
    for (const wxColour& colour : {kHover, kPressed}) {
        const wxBitmap solid = SolidBitmap(4, 20, colour);
        book->SetCaptionBitmap(solid, solid, solid);
        EXPECT_TRUE(PumpUntil([&] { return Pixel(Grab(caption), kOpaque.x, kOpaque.y) == colour; }, kSlowWaitMs))
            << colour;
    }
}

// The tip of the day as a new user sees it, with the shipped skin on the
// real screen: its "Show tips at startup" box draws the state it holds.
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/checkbox.h>

#include "DaxTipProvider.h"
#include "QTipDialog.h"
#include "event_pump.h"
#include "screen_grab.h"
#include "test_skin.h"
#include "wait_limits.h"

using talvix::test::GrabScreen;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpPending;
using talvix::test::PumpUntil;

namespace {

class OneTip : public DaxTipProvider {
public:
    OneTip() : DaxTipProvider(0) {}
    wxString GetTip() override { return "A tip."; }
    wxString GetPreTip() override { return "A tip."; }
};

bool Differ(const unsigned char* p, const unsigned char* q) {
    return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 48;
}

/// The inside of the box drawn in `shot` (the pixels unlike its corner, its
/// outline and what lies within), without the outline; empty when none.
wxRect InsideOfTheBox(const wxImage& shot) {
    if (!shot.IsOk()) return wxRect();
    const unsigned char* corner = shot.GetData();
    wxRect box;
    for (int y = 0; y < shot.GetHeight(); ++y)
        for (int x = 0; x < shot.GetWidth(); ++x)
            if (Differ(shot.GetData() + 3 * (y * shot.GetWidth() + x), corner)) box.Union(wxRect(x, y, 1, 1));
    return box.width > 6 && box.height > 6 ? box.Deflate(2) : wxRect();
}

/// The pixels of `inside` that differ between two pictures of one size.
int DifferingPixels(const wxImage& a, const wxImage& b, const wxRect& inside) {
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize() || inside.IsEmpty()) return -1;
    int differing = 0;
    for (int y = inside.y; y <= inside.GetBottom(); ++y)
        for (int x = inside.x; x <= inside.GetRight(); ++x) {
            const int at = 3 * (y * a.GetWidth() + x);
            if (Differ(a.GetData() + at, b.GetData() + at)) ++differing;
        }
    return differing;
}

}  // namespace

TEST(FirstUseTip, TheStartUpBoxDrawsItsTickWhenTicked) {
    ASSERT_TRUE(talvix::test::PrepareSkinnedTestProcess("tip-tick", TALVIX_TEST_DATA_DIR));
    OneTip tips;
    auto* dialog = new QTipDialog(nullptr, &tips, true);
    dialog->Show();
    wxCheckBox* check = nullptr;
    for (wxWindow* child : dialog->GetChildren())
        if (auto* box = dynamic_cast<wxCheckBox*>(child)) check = box;
    ASSERT_NE(check, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return dialog->IsShownOnScreen() && check->GetScreenRect().width > 0; }));

    // The box's indicator: a square of the control's height at its left.
    const auto indicator = [&] {
        const wxRect rect = check->GetScreenRect();
        return GrabScreen(wxRect(rect.GetPosition(), wxSize(rect.height, rect.height)));
    };
    // Each state is drawn once it holds: the two pictures differ in the tick.
    wxImage ticked, unticked;
    const bool differ = PumpUntil(
        [&] {
            check->SetValue(true);
            check->Update();
            PumpPending();
            ticked = indicator();
            check->SetValue(false);
            check->Update();
            PumpPending();
            unticked = indicator();
            // The tick is drawn inside the box's outline (a changed outline alone is no tick).
            return DifferingPixels(ticked, unticked, InsideOfTheBox(unticked)) >= 6;
        },
        kSlowWaitMs / 6);
    if (!differ) {
        ticked.SaveFile("tip-tick-ticked.png", wxBITMAP_TYPE_PNG);
        unticked.SaveFile("tip-tick-unticked.png", wxBITMAP_TYPE_PNG);
    }
    EXPECT_TRUE(differ) << "ticked and unticked look alike (" << DifferingPixels(ticked, unticked, InsideOfTheBox(unticked))
                        << " pixels differ inside the box); pictures saved beside the test";
    dialog->Destroy();
    PumpPending();
}

// The first toaster of a fresh process, under a busy window manager: it
// shows at the full size of every later one.
// (A process of its own: wx learns each kind of window's frame only once.)
#include <gtest/gtest.h>

#include <string>

#include <wx/app.h>

#include <wx/display.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include "ToasterBox.h"
#include "event_pump.h"
#include "openbox_session.h"
#include "test_skin.h"
#include "wait_limits.h"
#include "window_frame.h"

using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;

namespace {
std::string Describe(const wxRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}
}  // namespace

/// The frame of `window` once the window manager is done with it: the same
/// over a few reads in a row.
bool FrameSettled(const wxWindow* window, wxRect* shown) {
    wxRect last;
    int same = 0;
    return PumpUntil(
        [&] {
            wxMilliSleep(50);
            const wxRect now = talvix::test::FrameOnScreen(window);
            same = now == last ? same + 1 : 0;
            last = now;
            *shown = now;
            return !now.IsEmpty() && same >= 4;
        },
        kSlowWaitMs);
}

TEST(FirstToaster, ShowsAtTheSizeOfEveryLaterOne) {
    ASSERT_TRUE(talvix::test::PrepareSkinnedTestProcess("first-toaster", TALVIX_TEST_DATA_DIR));
    talvix::test::OpenboxSession windowManager;
    ASSERT_TRUE(windowManager.Ready());
    // The client's main window shows before any toaster.
    auto* main = new wxFrame(nullptr, wxID_ANY, "Talvix", wxDefaultPosition, wxSize(300, 600));
    main->Show();
    ASSERT_TRUE(PumpUntil([&] { return !talvix::test::FrameOnScreen(main).IsEmpty(); }));
    std::vector<wxRect> shown;
    for (const char* who : {"Bob Builder", "Carol Singer", "Dave Miller"}) {
        SCOPED_TRACE(who);
        auto* toaster = new ToasterBox(nullptr, wxString("toaster ") + who);
        toaster->InitShowContent(who, "a line long enough to wrap over the toaster's width, and more");
        // The window manager answers late, as a busy one does: the client's
        // own work on the new window runs first.
        windowManager.Pause();
        toaster->StartTip();
        for (int round = 0; round < 5; ++round) {
            wxTheApp->ProcessIdle();
            talvix::test::PumpPending();
        }
        windowManager.Resume();
        wxRect frame;
        ASSERT_TRUE(FrameSettled(toaster, &frame));
        shown.push_back(frame);
        // Its whole text fits: no narrower than the toaster's usual width.
        EXPECT_GE(frame.width, 200) << "shows as " << Describe(frame);
        EXPECT_GE(frame.height, 60) << "shows as " << Describe(frame);
        toaster->Destroy();
        talvix::test::PumpPending();
    }
    // The first one like the later ones.
    ASSERT_EQ(shown.size(), 3u);
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_EQ(shown[0].GetSize(), shown[i].GetSize())
            << "first " << Describe(shown[0]) << ", later " << Describe(shown[i]);
    main->Destroy();
    talvix::test::PumpPending();
}

TEST(FirstToaster, APassingSizeBeforeItShowsIsNotKept) {
    talvix::test::OpenboxSession windowManager;
    ASSERT_TRUE(windowManager.Ready());
    // wx reports odd sizes of a window it has realized but not yet shown (a
    // content area of 1x1, 2 pixels wide): the toaster shows at its own size.
    for (const wxSize passing : {wxSize(1, 1), wxSize(2, 50)}) {
        SCOPED_TRACE(std::to_string(passing.x) + "x" + std::to_string(passing.y));
        auto* toaster = new ToasterBox(nullptr, "toaster passing");
        toaster->InitShowContent("Erin", "a line long enough to wrap over the toaster's width, and more");
        toaster->SetClientSize(passing);
        toaster->StartTip();
        wxRect frame;
        ASSERT_TRUE(FrameSettled(toaster, &frame));
        EXPECT_GE(frame.width, 200) << "shows as " << Describe(frame);
        EXPECT_GE(frame.height, 60) << "shows as " << Describe(frame);
        toaster->Destroy();
        talvix::test::PumpPending();
    }
}

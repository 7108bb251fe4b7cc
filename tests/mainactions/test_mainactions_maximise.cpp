// The call-centre buttons under a real window manager: opening the work area
// maximises the main window, closing it restores the window, and each keeps
// a state the user chose before.
#include <gtest/gtest.h>

#include <memory>

#include <wx/display.h>

#include "ChatWindowConfig.h"
#include "DAXCframe.h"
#include "DaxFrmMain.h"
#include "MainPanelEvents.h"
#include "SkinButton.h"
#include "event_pump.h"
#include "openbox_session.h"
#include "topframe_fixture.h"

using talvix::test::OpenboxSession;
using talvix::test::PumpUntil;

class MainActionsMaximise : public talvix::test::TopFrameFixture {
protected:
    // The window manager starts before any fixture changes the XDG folders:
    // it finds its theme where the system keeps it.
    static void SetUpTestSuite() { s_openbox = std::make_unique<OpenboxSession>(); }
    static void TearDownTestSuite() { s_openbox.reset(); }
    void SetUp() override {
        ASSERT_TRUE(s_openbox->Ready()) << "openbox did not start";
        TopFrameFixture::SetUp();
        Start();
    }
    void TearDown() override {
        SetMyUserRole(0);
        TopFrameFixture::TearDown();
    }
    DaxFrmMain* Panel() const { return MainWindow()->GetFrmMain(); }
    void Click(int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(Panel());
        Panel()->GetEventHandler()->ProcessEvent(click);
    }
    bool ButtonShown(int id) const {
        SkinButton* button = Panel()->GetRenderer().GetSkinButton(id);
        return button && button->IsShown();
    }

    static std::unique_ptr<OpenboxSession> s_openbox;
};
std::unique_ptr<OpenboxSession> MainActionsMaximise::s_openbox;

TEST_F(MainActionsMaximise, CallCenterButtonsMaximiseAndRestoreTheMainWindow) {
    DAXCframe* frame = MainWindow();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    const struct {
        int id;
        bool maximisedBefore;
        bool maximisedAfter;
        bool openShown;  // 1215 shown, 1216 hidden, or the other way round
    } cases[] = {
        {1215, false, true, false},  // opening maximises
        {1215, true, true, false},   // an already maximised window stays so
        {1216, true, false, true},   // closing restores
        {1216, false, false, true},  // a window that is not maximised keeps its state
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << (c.maximisedBefore ? " from maximised" : " from normal"));
        if (frame->IsMaximized() != c.maximisedBefore) {
            frame->Maximize(c.maximisedBefore);
            ASSERT_TRUE(PumpUntil([&] { return frame->IsMaximized() == c.maximisedBefore; }));
        }
        Click(c.id);
        ASSERT_TRUE(PumpUntil([&] { return frame->IsMaximized() == c.maximisedAfter; }))
            << "maximised " << frame->IsMaximized();
        EXPECT_EQ(ButtonShown(1215), c.openShown);
        EXPECT_EQ(ButtonShown(1216), !c.openShown);
        if (c.maximisedAfter) {
            // The window manager gives it the whole work area.
            const wxRect area = wxDisplay(frame).GetClientArea();
            EXPECT_TRUE(PumpUntil([&] { return frame->GetSize().x >= area.width * 9 / 10; }))
                << frame->GetSize().x << " of " << area.width;
        }
    }
}

// A request to show the main window leaves an iconised one where the user put
// it; a hidden one comes back.
TEST_F(MainActionsMaximise, ShowFrameRequestLeavesAnIconisedMainWindowAlone) {
    DAXCframe* frame = MainWindow();
    ASSERT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
    frame->Iconize(true);
    ASSERT_TRUE(PumpUntil([&] { return frame->IsIconized(); })) << "the window manager did not iconise it";
    wxCommandEvent show(talEVT_SHOW_FRAME, 0);
    Panel()->GetEventHandler()->ProcessEvent(show);
    PumpUntil([&] { return !frame->IsIconized(); }, 500);
    EXPECT_TRUE(frame->IsIconized());

    frame->Iconize(false);
    ASSERT_TRUE(PumpUntil([&] { return !frame->IsIconized(); }));
    frame->Hide();
    Panel()->GetEventHandler()->ProcessEvent(show);
    EXPECT_TRUE(PumpUntil([&] { return frame->IsShownOnScreen(); }));
}

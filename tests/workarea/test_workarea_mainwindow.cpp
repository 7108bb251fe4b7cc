// The work area inside a started client's main window: its expand and
// collapse buttons hide and show the main column beside it.
#include <gtest/gtest.h>

#include "DAXCframe.h"
#include "DaxFrmLogin.h"
#include "DaxMainWorkPanel.h"
#include "QBitmapButton.h"
#include "event_pump.h"
#include "topframe_fixture.h"

using talvix::test::PumpUntil;

class WorkAreaMainWindow : public talvix::test::TopFrameFixture {
protected:
    void SetUp() override {
        TopFrameFixture::SetUp();
        Start();
    }
    void Press(DaxMainWorkPanel* work, int id) {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(work);
        work->GetEventHandler()->ProcessEvent(click);
    }
};

TEST_F(WorkAreaMainWindow, ExpandHidesTheMainColumnAndCollapseBringsItBack) {
    DAXCframe* main = MainWindow();
    ASSERT_TRUE(PumpUntil([&] { return main->IsShownOnScreen(); }));
    main->ShowCallCenterPanel(true);
    DaxMainWorkPanel* work = main->GetWorkPanel();
    ASSERT_NE(work, nullptr);
    ASSERT_TRUE(work->IsShown());
    wxWindow* column = main->GetLoginPanel();  // the page the main column shows before sign-in
    ASSERT_TRUE(column->IsShownOnScreen());
    const int besideWidth = work->GetSize().x;

    Press(work, DaxMainWorkPanel::ID_EXPAND);
    EXPECT_FALSE(column->IsShownOnScreen());
    EXPECT_FALSE(work->GetExpandButton()->IsShown());
    EXPECT_TRUE(work->GetCollapseButton()->IsShown());
    EXPECT_TRUE(PumpUntil([&] { return work->GetSize().x > besideWidth; }))
        << work->GetSize().x << " was " << besideWidth;  // the work area takes the column's room

    Press(work, DaxMainWorkPanel::ID_COLLAPSE);
    EXPECT_TRUE(column->IsShownOnScreen());
    EXPECT_TRUE(work->GetExpandButton()->IsShown());
    EXPECT_FALSE(work->GetCollapseButton()->IsShown());
    EXPECT_TRUE(PumpUntil([&] { return work->GetSize().x == besideWidth; }))
        << work->GetSize().x << " was " << besideWidth;
}

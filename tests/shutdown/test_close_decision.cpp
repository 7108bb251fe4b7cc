// The main window's close decision when it does not quit: the screen lock,
// minimising to the tray, a dialog left without a choice.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "CloseTips.h"
#include "DAXCframe.h"
#include "DaxLockCenter.h"
#include "DaxQuitConfirm.h"
#include "client_fixture.h"

namespace {
class CloseDecisionTest : public talvix::test::ClientFixture {
protected:
    void TearDown() override {
        DaxLockCenter::GetInstance()->SetLockDax(false);
        DaxQuitConfirm::SetStandInChoice(2);
        SetTalLoadCompleted(false);
        ClientFixture::TearDown();
    }
};
}  // namespace

TEST_F(CloseDecisionTest, ClosesThatDoNotQuitKeepTheClient) {
    struct Case {
        const char* name;
        bool locked;
        int choice;
        bool vetoed;
        bool shown;
        const char* journal;
    };
    const Case cases[] = {
        {"screen locked", true, 2, false, true, "DaxLockCenter::CheckLock"},
        {"minimise", false, 1, true, false, "DaxQuitConfirm::AskQuitChoice 1"},
        {"no choice", false, 0, true, true, "DaxQuitConfirm::AskQuitChoice 0"},
    };
    SetConfig_Int("windows", "ShowTipWhenCloseMainFrm", 1);
    SetTalLoadCompleted(true);
    DAXCframe* main = StartClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::remove(m_install.JournalPath().c_str());
        main->Show();
        DaxLockCenter::GetInstance()->SetLockDax(c.locked);
        DaxQuitConfirm::SetStandInChoice(c.choice);
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, main->GetId());
        close.SetCanVeto(true);
        close.SetEventObject(main);
        main->GetEventHandler()->ProcessEvent(close);
        EXPECT_EQ(close.GetVeto(), c.vetoed);
        EXPECT_EQ(main->IsShown(), c.shown);
        EXPECT_EQ(m_install.Journal(), std::vector<std::string>{c.journal});
        EXPECT_FALSE(main->IsClosing());
        if (c.vetoed) {
            EXPECT_TRUE(GetTipWhenCloseOther());
        }
    }
    EXPECT_FALSE(talvix::test::JournalHasQuitStep(m_install.Journal()));
}

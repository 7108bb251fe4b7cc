// The main window's close decision when it does not quit: the screen lock,
// minimising to the tray, a dialog left without a choice.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/event.h>

#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "CloseTips.h"
#include "DAXCframe.h"
#include "DaxLockCenter.h"
#include "client_fixture.h"

namespace {
class CloseDecisionTest : public talvix::test::ClientFixture {
protected:
    void TearDown() override {
        DaxLockCenter::GetInstance()->SetLockDax(false);
        SetTalQuitConfim(2);
        SetTalLoadCompleted(false);
        ClientFixture::TearDown();
    }
};
}  // namespace

TEST_F(CloseDecisionTest, ClosesThatDoNotQuitKeepTheClient) {
    struct Case {
        const char* name;
        bool locked;
        int stored;  // the remembered answer; 0 asks (the dialog is cancelled)
        bool vetoed;
        bool shown;
        bool asked;
    };
    const Case cases[] = {
        {"screen locked", true, 2, false, true, false},
        // No tray host here: the window goes to the task bar and stays shown.
        {"minimise", false, 1, true, true, false},
        {"no choice", false, 0, true, true, true},
    };
    talvix::test::DialogRecorder dialogs(wxID_CANCEL);
    SetConfig_Int("windows", "ShowTipWhenCloseMainFrm", 1);
    SetTalLoadCompleted(true);
    DAXCframe* main = StartClient();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::remove(m_install.JournalPath().c_str());
        main->Show();
        DaxLockCenter::GetInstance()->SetLockDax(c.locked);
        SetTalQuitConfim(c.stored);
        dialogs.shown.clear();
        wxCloseEvent close(wxEVT_CLOSE_WINDOW, main->GetId());
        close.SetCanVeto(true);
        close.SetEventObject(main);
        main->GetEventHandler()->ProcessEvent(close);
        EXPECT_EQ(close.GetVeto(), c.vetoed);
        EXPECT_EQ(main->IsShown(), c.shown);
        const std::vector<std::string> journal = m_install.Journal();
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "DaxLockCenter::CheckLock"), c.locked ? 1 : 0);
        ASSERT_EQ(dialogs.shown.size(), c.asked ? 1u : 0u);
        if (c.asked) EXPECT_EQ(dialogs.shown[0].caption, _("Quit Confirm"));
        EXPECT_FALSE(main->IsClosing());
        if (c.vetoed) {
            EXPECT_TRUE(GetTipWhenCloseOther());
        }
    }
    EXPECT_FALSE(talvix::test::JournalHasQuitStep(m_install.Journal()));
}

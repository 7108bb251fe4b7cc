// A caller's Quit without force leaves the decision to the main window's
// close handling: a close answered "hide" (or left without a choice) keeps
// the client and answers 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ATLModuleHandle.h"
#include "AutomationInterfaceXml.h"
#include "ChatConfig.h"
#include "ChatHelpers.h"
#include "CloseTips.h"
#include "DAXCframe.h"
#include "HResult.h"
#include "bus_client.h"
#include "client_fixture.h"
#include "fixture_folder.h"

using talvix::test::BusClient;

namespace {

class AutomationQuitTest : public talvix::test::ClientFixture {
protected:
    void TearDown() override {
        ATLModuleHandle::GetInstance()->ExitATL();
        SetTalQuitConfim(2);
        SetTalLoadCompleted(false);
        ClientFixture::TearDown();
    }
};

}  // namespace

TEST_F(AutomationQuitTest, QuitWithoutForceAnswersZeroWhenTheCloseIsDeclined) {
    SetConfig_Int("windows", "ShowTipWhenCloseMainFrm", 1);
    SetTalLoadCompleted(true);
    DAXCframe* main = StartClient();
    ASSERT_TRUE(ATLModuleHandle::GetInstance()->InitATL(true));

    BusClient caller;
    ASSERT_TRUE(caller.Connected()) << "run under dbus-run-session";
    std::string path;
    ASSERT_EQ(caller.CreateInstance(&path), comlite::S_OK);

    struct Case {
        const char* name;
        int stored;  // the remembered answer; 0 asks (the dialog is cancelled)
        bool shown;
    };
    // No tray host here: the remembered "minimise" sends the window to the
    // task bar, where it stays shown.
    const Case cases[] = {{"minimise", 1, true}, {"no choice", 0, true}};
    talvix::test::DialogRecorder dialogs(wxID_CANCEL);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main->Show();
        SetTalQuitConfim(c.stored);
        long result = -1;
        EXPECT_EQ(caller.Quit(path, 0, &result), comlite::S_OK);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(main->IsShown(), c.shown);
        EXPECT_FALSE(main->IsClosing());
    }
    EXPECT_FALSE(talvix::test::JournalHasQuitStep(m_install.Journal()));
}

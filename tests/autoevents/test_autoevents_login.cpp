// The sign-in over the bus method Login, as another program makes it with
// talvixctl against a real prosody: a subscriber of its own object hears
// OnActiveLoginSuccess once the client is signed in, and not for a refusal;
// the sign-in's own edges: an empty password, a caller leaving mid-wait.
#include <gtest/gtest.h>

#include <memory>

#include <wx/timer.h>

#include "ATLModuleHandle.h"
#include "AutomationServer.h"
#include "ChatConfig.h"
#include "DaxJabberJob.h"
#include "TalvixModule.h"
#include "autosignin_fixture.h"
#include "child_program.h"
#include "event_pump.h"
#include "event_subscriber.h"
#include "silent_server.h"

using talvix::test::SendMarker;
using talvix::test::Subscriber;

namespace {
class LoginEvents : public talvix::test::AutoSignInFixture {};
}  // namespace

TEST_F(LoginEvents, OnlyASuccessfulLoginReachesTheSubscriber) {
    auto s = Subscriber::Create();
    EXPECT_EQ(Login("alice", "wrong", 0).Result(), 2);
    SignOut();
    SendMarker();
    ASSERT_TRUE(s->WaitForMarker());
    EXPECT_TRUE(s->ArgsOf("OnActiveLoginSuccess").empty());

    const talvix::test::CtlAnswer answer = Login("alice", "secret", 0);
    ASSERT_EQ(answer.Result(), 0) << answer.output << Server().Log();
    ASSERT_TRUE(s->WaitFor("OnActiveLoginSuccess"));
    SendMarker();
    ASSERT_TRUE(s->WaitForMarker(2));
    EXPECT_EQ(s->ArgsOf("OnActiveLoginSuccess").size(), 1u);
}

TEST_F(LoginEvents, AnEmptyPasswordTakesTheFirstProfiles) {
    // The first sign-in leaves alice's profile, password remembered.
    ASSERT_EQ(Login("alice", "secret", 0).Result(), 0) << Server().Log();
    SignOut();
    // No password: the first profile's is used.
    EXPECT_EQ(Login("alice", "", 0).Result(), 0) << Server().Log();
    SignOut();
}

TEST_F(LoginEvents, ACallerLeavingDuringTheSignInWaitLeavesNothingBehind) {
    talvix::test::SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    SetConfig_ServerPort(wxString::Format("%d", silent.Port()));
    SetConfig_Int("login", "SignInTimeout", 10);

    // Once the sign-in is under way its caller goes away (its objects are
    // released with its connection) while the call still waits.
    auto login = std::make_unique<talvix::test::ChildProgram>(
        std::vector<std::string>{TALVIXCTL_PROGRAM, "Login", "alice", "-", "0"}, "secret");
    bool gone = false;
    wxTimer poll;
    poll.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (gone || !silent.HasCaller()) return;
        gone = login->Stop(talvix::test::kSlowWaitMs);
    });
    poll.Start(20);
    // The wait ends at the sign-in's time limit; the client is still whole.
    EXPECT_TRUE(talvix::test::PumpUntil([&] {
        return gone && ATLModuleHandle::GetInstance()->Server()->ObjectCount() == 0 &&
               !DaxJabberJob::GetInstance()->IsJabberSessionExisting();
    }, talvix::test::kSlowWaitMs));
    poll.Stop();
    EXPECT_EQ(_Module.GetLockCount(), 1);
    // And it serves the next caller.
    EXPECT_EQ(Ctl({"IsLoggedIn"}).exitCode, 0);
}

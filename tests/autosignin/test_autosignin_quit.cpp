// A quit order while a program's sign-in over the bus waits: the real client,
// in a process of its own, answers the waiting Login with 1 and exits with 0.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "ChatConfig.h"
#include "child_program.h"
#include "event_pump.h"
#include "silent_server.h"

using talvix::test::ChildProgram;
using talvix::test::PumpUntil;
using talvix::test::SilentServer;

namespace {

/// Runs talvixctl to its end; its exit code and output.
int Ctl(std::vector<std::string> arguments, std::string* output = nullptr) {
    arguments.insert(arguments.begin(), TALVIXCTL_PROGRAM);
    ChildProgram run(arguments);
    if (!run.Wait(talvix::test::kSlowWaitMs)) return -1;
    if (output) *output = run.Output();
    return run.ExitCode();
}

}  // namespace

TEST(AutoSignInQuit, QuitDuringTheWaitAnswersTheLoginAndTheClientExits) {
    ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
    const wxString home = wxFileName::CreateTempFileName("talvix-quit");
    wxRemoveFile(home);
    ASSERT_TRUE(wxFileName::Mkdir(home, 0700, wxPATH_MKDIR_FULL));
    setenv("TALVIX_HOME", home.utf8_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.utf8_str(), 1);

    // The client signs in to a server that never answers.
    SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    SetConfig_SelectServer(1);
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort(wxString::Format("%d", silent.Port()));
    SetConfig_XmppDomain("localhost");
    SetConfig_Int("login", "SignInTimeout", 600);

    ChildProgram client({TALVIX_PROGRAM});
    // Its automation server answers once the main window stands.
    ASSERT_TRUE(PumpUntil([] { return Ctl({"IsLoggedIn"}) == 0; }, talvix::test::kSlowWaitMs)) << client.Output();

    // A subscriber of its own object hears the client close at the real quit.
    ChildProgram watch({TALVIXCTL_PROGRAM, "watch"});
    ASSERT_TRUE(watch.WaitForOutput("watching /org/talvix/Client/", talvix::test::kSlowWaitMs)) << watch.Output();

    ChildProgram login({TALVIXCTL_PROGRAM, "Login", "alice", "-", "0"}, "secret");
    ASSERT_TRUE(PumpUntil([&] { return silent.HasCaller(); }, talvix::test::kSlowWaitMs)) << login.Output();

    std::string quit;
    EXPECT_EQ(Ctl({"Quit", "1"}, &quit), 0) << quit;
    ASSERT_TRUE(login.Wait(talvix::test::kSlowWaitMs));
    EXPECT_NE(login.Output().find("result=1"), std::string::npos) << login.Output();
    ASSERT_TRUE(client.Wait(talvix::test::kSlowWaitMs)) << client.Output();
    EXPECT_EQ(client.ExitCode(), 0) << client.Output();
    EXPECT_TRUE(watch.WaitForOutput("OnClientClosed 0\n", talvix::test::kSlowWaitMs)) << watch.Output();
    EXPECT_TRUE(watch.Wait(talvix::test::kSlowWaitMs)) << "the watcher ends when the client leaves the bus";

    wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
}

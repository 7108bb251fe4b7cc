// The real client, in a process of its own, with a real prosody: a quit ends
// it cleanly whatever box it raised on its own.
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "ChatConfig.h"
#include "child_program.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "wait_limits.h"

using talvix::test::ChildProgram;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;

namespace {

/// Runs talvixctl to its end; its exit code, its output in `output`.
int Ctl(std::vector<std::string> arguments, std::string* output = nullptr, const std::string& input = {}) {
    arguments.insert(arguments.begin(), TALVIXCTL_PROGRAM);
    ChildProgram run(arguments, input);
    if (!run.Wait(kSlowWaitMs)) return -1;
    if (output) *output = run.Output();
    return run.ExitCode();
}

/// Whether a shown window titled exactly `title` is on the display.
bool WindowShown(const std::string& title) {
    std::string found;
    return talvix::test::RunToEnd({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, kSlowWaitMs,
                                  &found) == 0 &&
           !found.empty();
}

class QuitProcess : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        talvix::test::ProsodyOptions options;
        options.users = {{"alice", "secret"}, {"bob", "secret"}};
        m_server = std::make_unique<talvix::test::ProsodyServer>(options);
        ASSERT_TRUE(m_server->Start()) << m_server->Error();

        m_home = wxFileName::CreateTempFileName("talvix-quit-process").ToStdString();
        wxRemoveFile(m_home);
        ASSERT_TRUE(wxFileName::Mkdir(m_home, 0700, wxPATH_MKDIR_FULL));
        setenv("TALVIX_HOME", m_home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_home.c_str(), 1);
        setenv("TALVIX_NO_KEYRING", "1", 1);
        SetConfig_SelectServer(1);
        SetConfig_ServerIP("127.0.0.1");
        SetConfig_ServerPort(wxString::Format("%d", m_server->Port()));
        SetConfig_XmppDomain(m_server->Domain());
        SetConfig_CAFile(m_server->CaFile());

        m_client = std::make_unique<ChildProgram>(std::vector<std::string>{TALVIX_PROGRAM});
        // Its automation server answers once the main window stands.
        ASSERT_TRUE(PumpUntil([] { return Ctl({"IsLoggedIn"}) == 0; }, kSlowWaitMs)) << m_client->Output();
    }
    void TearDown() override {
        m_client.reset();
        m_server.reset();
        unsetenv("TALVIX_HOME");
        unsetenv("XDG_RUNTIME_DIR");
        wxFileName::Rmdir(m_home, wxPATH_RMDIR_RECURSIVE);
    }

    /// Waits for the client's end: true when it exited with status 0 (no signal).
    ::testing::AssertionResult EndsCleanly() {
        if (!m_client->Wait(kSlowWaitMs)) return ::testing::AssertionFailure() << "still running\n" << m_client->Output();
        if (m_client->ExitCode() != 0)
            return ::testing::AssertionFailure() << "ended with " << m_client->ExitCode() << " (-1: a signal)\n"
                                                 << m_client->Output();
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<talvix::test::ProsodyServer> m_server;
    std::string m_home;
    std::unique_ptr<ChildProgram> m_client;
};

/// One way the person or the desktop asks the client to quit.
struct QuitWay {
    const char* name;
    std::function<bool(QuitProcess&, pid_t)> quit;
};

const QuitWay kQuitWays[] = {
    {"BusQuit", [](QuitProcess&, pid_t) {
         std::string answer;
         return Ctl({"Quit", "0"}, &answer) == 0 && answer.find("result=1") != std::string::npos;
     }},
    {"BusForcedQuit", [](QuitProcess&, pid_t) { return Ctl({"Quit", "1"}) == 0; }},
};

class QuitUnderBox : public QuitProcess, public ::testing::WithParamInterface<QuitWay> {};

}  // namespace

TEST_P(QuitUnderBox, RefusedSignInBoxUpTheClientEndsCleanly) {
    // A wrong password: the login page tells of it in a box and waits there.
    ChildProgram login({TALVIXCTL_PROGRAM, "Login", "alice", "-", "0"}, "wrong");
    ASSERT_TRUE(PumpUntil([] { return WindowShown("Information"); }, kSlowWaitMs))
        << m_client->Output() << login.Output();

    ASSERT_TRUE(GetParam().quit(*this, m_client->Pid()));
    EXPECT_TRUE(EndsCleanly());
}

INSTANTIATE_TEST_SUITE_P(Ways, QuitUnderBox, ::testing::ValuesIn(kQuitWays),
                         [](const ::testing::TestParamInfo<QuitWay>& info) { return std::string(info.param.name); });


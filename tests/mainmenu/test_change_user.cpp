// The change of user and the exit, each in a client process of its own: the
// hand-over file, the real talvix-restart waiting for the old process and
// starting a new one on its login page.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RestartFile.h"
#include "fixture_folder.h"
#include "event_pump.h"

extern char** environ;

namespace talvix::test {
namespace {

/// A client starts, runs its shut-down chain and another starts: on a loaded
/// machine that is several slow steps in a row.
constexpr int kQuitWaitMs = 3 * kSlowWaitMs;

/// The journal line starting with `prefix` (empty when none).
std::string LineStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    for (const std::string& line : lines)
        if (line.rfind(prefix, 0) == 0) return line;
    return std::string();
}

/// The number after "pid=" in a line.
long PidOf(const std::string& line) {
    const size_t at = line.find("pid=");
    return at == std::string::npos ? 0 : std::atol(line.c_str() + at + 4);
}

class ChangeUser : public ::testing::Test {
protected:
    void SetUp() override {
        m_home = m_install.MakeFolder("home");
        setenv("TALVIX_HOME", m_home.c_str(), 1);
        setenv("TALVIX_NO_KEYRING", "1", 1);
    }
    void TearDown() override {
        for (long pid : {static_cast<long>(m_pid), m_restarted}) {
            if (pid <= 0) continue;
            kill(static_cast<pid_t>(pid), SIGKILL);
            waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG);
        }
        unsetenv("TALVIX_HOME");
    }
    void Start(const std::string& scenario) {
        std::string program = MAINMENU_CLIENT;
        std::vector<char*> argv{program.data(), const_cast<char*>(scenario.c_str()), nullptr};
        ASSERT_EQ(0, posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), environ));
    }
    int WaitForExit() {
        int status = 0;
        if (!PumpUntil([&] { return waitpid(m_pid, &status, WNOHANG) == m_pid; }, kQuitWaitMs)) return -1;
        m_pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    InstallFolderFixture m_install;
    std::string m_home;
    pid_t m_pid = 0;
    long m_restarted = 0;
};

}  // namespace

TEST_F(ChangeUser, ExitWithTheQuitConfirmationSetQuitsWithoutAQuestion) {
    Start("exit-confirmed");
    EXPECT_EQ(0, WaitForExit());
    const auto journal = m_install.Journal();
    EXPECT_EQ("", LineStarting(journal, "dialog "));
    EXPECT_NE("", LineStarting(journal, "quit 1 "));
}

TEST_F(ChangeUser, RestartsTheClientOnItsLoginPage) {
    InstallFolderFixture::WriteFile(m_install.Root() + "/restart.ini", "[restart]\nnote=seeded\n");
    Start("change-user");
    const pid_t old = m_pid;
    EXPECT_EQ(0, WaitForExit());
    // The hand-over file: seeded from the install folder, the key added.
    const std::string text = InstallFolderFixture::ReadFile(m_home + "/restart.ini");
    EXPECT_NE(std::string::npos, text.find("note=seeded")) << text;
    const auto command = talvix::restart::ParseRestartFile(text);
    ASSERT_TRUE(command) << text;
    EXPECT_EQ(old, command->pid);
    char resolved[4096] = {};
    ASSERT_NE(nullptr, realpath(MAINMENU_CLIENT, resolved));
    EXPECT_EQ(resolved, command->program);
    EXPECT_NE("", LineStarting(m_install.Journal(), "dialog Are you sure to login with another user account?"));

    // The new client: another process, the same settings folder, its login page.
    ASSERT_TRUE(PumpUntil([&] { return !LineStarting(m_install.Journal(), "login page ").empty(); }, kQuitWaitMs));
    const auto journal = m_install.Journal();
    const std::string restarted = LineStarting(journal, "restarted ");
    m_restarted = PidOf(restarted);
    EXPECT_GT(m_restarted, 0);
    EXPECT_NE(old, m_restarted);
    EXPECT_NE(std::string::npos, restarted.find(" home=" + m_home)) << restarted;
    // The old account does not sign in by itself: the login page stays, and
    // having shown it once sets the automatic sign-in back for later starts.
    EXPECT_NE("", LineStarting(journal, "autologin after change=2"));
    EXPECT_EQ("login page shown autologin=1", LineStarting(journal, "login page "));
}

}  // namespace talvix::test

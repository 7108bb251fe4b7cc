// The whole shut-down chain in a real client process under openbox: closed by
// the window manager, by the quit command, by the automation server's forced
// quit and by update-and-exit; the steps are read back from the journal.
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fixture_folder.h"
#include "wait_limits.h"

// Runs a real client process per scenario and checks the journal it leaves against an expected
// sequence of lines. Start spawns the client with a scenario name and waits for its "ready" line;
// the client then ends by itself or is closed through wmctrl, and WaitForExit reaps it. After that
// ChainLines filters the journal and the result must equal what ExpectedChain assembles, in
// content and order. m_pid and m_endedStatus carry the child's state between these calls, since a
// child can be reaped just once. Tests that start the client more than once remove the journal in
// between, because the waits accept a line found anywhere in it.
extern char** environ;

using talvix::test::InstallFolderFixture;

namespace {
const char* const kTitle = "Talvix shutdown test";

// Looks the program up on PATH and hands it this process's environment, which is how variables set
// in SetUp reach the client. Returns -1 when the spawn fails; otherwise the caller owns the child
// and has to reap it.
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    // The pointers borrow from `args`, which outlives the spawn call; the cast is there because
    // posix_spawnp takes non-const strings.
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

bool RunTool(const std::vector<std::string>& args) {
    const pid_t pid = Spawn(args);
    int status = 0;
    // The pid test has to come first: waitpid with -1 would wait for any child and could reap the
    // client or openbox instead.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Polls `done` every 50 ms until it holds or `ms` pass.
template <typename F>
bool WaitFor(F done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // The condition is tested before the deadline, so it runs at least once, and once more after
    // the last sleep. It may have side effects, as the waitpid polls below do.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines) {
        // Whole lines are compared, so waiting for "ready" is not satisfied by a longer line that
        // contains it.
        if (l == line) return true;
    }
    return false;
}

// The journal lines of the chain and the layers it calls, in order.
std::vector<std::string> ChainLines(const std::vector<std::string>& journal) {
    std::vector<std::string> out;
    for (const std::string& line : journal) {
        // Drops lines from start-up, update checks and dialogs, which are not part of the chain.
        // "beta load" goes because it contains " load", while "beta unload" stays, having no space
        // right before "load". "update check ended" matches none of the prefixes and stays as
        // well.
        if (line.rfind("update check start", 0) == 0 || line.rfind("update check none", 0) == 0 ||
            line.rfind("update check found", 0) == 0 || line == "IsUpdated" || line.rfind("dialog", 0) == 0 ||
            line == "ready" || line.find(" load") != std::string::npos)
            continue;
        out.push_back(line);
    }
    return out;
}

// Builds the full sequence from fixed blocks with three variable places: `head` before the first
// quit step, `waits` between quit 7 and release 1, and `afterStop` between release 1 and release
// 2. The result is compared for equality, so a new, missing or reordered journal line in the
// client needs a matching change here.
std::vector<std::string> ExpectedChain(const std::vector<std::string>& head, const std::vector<std::string>& waits,
                                       const std::vector<std::string>& afterStop = {}) {
    std::vector<std::string> lines = head;
    const std::vector<std::string> quit = {
        "quit 1 QuitApplication hook", "beta unload", "alpha unload", "quit 2 DaxUserConfig::SaveFile",
        "DaxUserConfig::SaveFile", "quit 3 cltEVT_TALVIX_CLOSED",
        "cltEVT_TALVIX_CLOSED heard", "quit 4 MessageManager::DeleteAllPages",
        "quit 5 DaxZoomConfig::Release", "quit 6 Hide", "quit 7 GarbageCollectThread"};
    lines.insert(lines.end(), quit.begin(), quit.end());
    lines.insert(lines.end(), waits.begin(), waits.end());
    lines.push_back("release 1 CheckThread::Stop");
    lines.insert(lines.end(), afterStop.begin(), afterStop.end());
    const std::vector<std::string> release = {"release 2 timers",
                                              "release 3 RemoveTaskBar",
                                              "release 5 DaxJabberEventCenter::Release",
                                              "release 6 OuterLinkerManager::Release",
                                              "OuterLinkerManager::Release",
                                              "release 7 key hook",
                                              "keywatch Unhook",
                                              "release 8 recent contacts and rooms",
                                              "release 9 plug-in SDK",
                                              "release 10 DaxWindowManager::CloseAll",
                                              "release 11 Destroy",
                                              "release 12 SetAppStop",
                                              "SetAppStop 0",
                                              "release 13 remote assistance",
                                              "vncServerManger::ReleaseServer",
                                              "vncViewerManger::ReleaseClient",
                                              "release 14 close top frame",
                                              "release 15 AppExit::Request",
                                              "exit"};
    lines.insert(lines.end(), release.begin(), release.end());
    return lines;
}

class ShutdownChainTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_openbox = Spawn({"openbox", "--sm-disable"});
        ASSERT_GT(s_openbox, 0);
        // A spawned openbox is not yet a working one; `wmctrl -m` succeeds once a window manager
        // answers, and the tests need that to close windows.
        ASSERT_TRUE(WaitFor([] { return RunTool({"wmctrl", "-m"}); }, talvix::test::kSlowWaitMs)) << "openbox did not start";
    }
    static void TearDownTestSuite() {
        // Without this guard a failed spawn would leave -1 here, and kill(-1) signals every
        // process the user is allowed to signal.
        if (s_openbox > 0) {
            kill(s_openbox, SIGTERM);
            waitpid(s_openbox, nullptr, 0);
        }
    }

    void SetUp() override {
        m_home = m_install.MakeFolder("home");
        // Has to be set before Start, because the child gets its copy of the environment when it
        // is spawned.
        setenv("TALVIX_HOME", m_home.c_str(), 1);
        setenv("TALVIX_NO_KEYRING", "1", 1);
        const std::string plugins = m_install.MakeFolder("talplugins");
        for (const char* name : {"alpha", "beta"})
            m_install.CopyInto(std::string(TALPLUGIN_FIXTURES) + "/" + name + ".so", plugins);
    }
    void TearDown() override {
        // Still positive only when the client was not reaped, for instance after a failed
        // assertion or a timed-out WaitForExit. SIGKILL ends it even if it hangs, so the waitpid
        // that follows cannot block for long.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        unsetenv("TALVIX_HOME");
    }

    // Call before Start. The chosen fixture is installed under the one name libselfupdate.so, so
    // `fixture` decides how the update check behaves.
    void UseUpdateLibrary(const std::string& fixture) {
        const std::string folder = m_install.MakeFolder("Update");
        m_install.CopyInto(std::string(UPDATE_FIXTURES) + "/" + fixture + ".so", folder, "libselfupdate.so");
    }

    // Starts the client on `scenario` and waits until its windows exist.
    void Start(const std::string& scenario) {
        m_pid = Spawn({SHUTDOWN_CLIENT, scenario});
        m_endedStatus = kRunning;
        ASSERT_GT(m_pid, 0);
        // A client that ends before it is ready fails at once, with its status;
        // one that was ready and has already quit (an accepted update) is fine.
        int status = 0;
        WaitFor(
            [&] {
                // WNOHANG gives 0 while the client runs. Once it returns the pid the child is gone
                // for good, so the status is kept for WaitForExit and m_pid is cleared to keep
                // TearDown from signalling a pid that may be reused.
                if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                    m_pid = 0;
                    m_endedStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
                    return true;
                }
                return Contains(m_install.Journal(), "ready");
            },
            talvix::test::kSlowWaitMs);
        // The journal decides, not the way the wait ended: in "update-ok" the client may write
        // "ready" and exit between two polls, which passes here with m_endedStatus holding its
        // exit code.
        ASSERT_TRUE(Contains(m_install.Journal(), "ready"))
            << (m_pid == 0 ? "the client ended, status " + std::to_string(status) : std::string("not ready"))
            << "; journal so far:\n"
            << JoinLines(m_install.Journal());
    }
    bool WaitForLine(const std::string& line, int ms = 30000) {
        return WaitFor([&] { return Contains(m_install.Journal(), line); }, ms);
    }
    void CloseByWindowManager() {
        // Activating the window doubles as a probe that it exists; -F demands the exact title, so
        // the close that follows cannot hit a window with a similar one.
        ASSERT_TRUE(WaitFor([] { return RunTool({"wmctrl", "-F", "-a", kTitle}); }, 30000)) << "no main window";
        ASSERT_TRUE(RunTool({"wmctrl", "-F", "-c", kTitle}));
    }
    // The client's exit status; -1 when it did not end in time or by a signal.
    int WaitForExit(int ms = 60000) {
        // Hands out the status saved by Start and resets it, so call this once per Start.
        if (m_pid == 0 && m_endedStatus != kRunning) {  // reaped while waiting for "ready"
            const int ended = m_endedStatus;
            m_endedStatus = kRunning;
            return ended;
        }
        int status = 0;
        pid_t ended = 0;
        WaitFor([&] { return (ended = waitpid(m_pid, &status, WNOHANG)) == m_pid; }, ms);
        // On a timeout `ended` is still 0 and m_pid stays set, which leaves the client for
        // TearDown to kill.
        if (ended != m_pid) return -1;
        m_pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static pid_t s_openbox;
    InstallFolderFixture m_install;
    std::string m_home;
    pid_t m_pid = 0;
    // Lies outside both the exit codes 0 to 255 and the -1 used for death by a signal, so it
    // cannot be mistaken for a result.
    static constexpr int kRunning = -2;
    int m_endedStatus = kRunning;
};

pid_t ShutdownChainTest::s_openbox = 0;
// The wait of an ordinary quit: the main loop is found inactive at the first question.
const std::vector<std::string> kNoWait = {"IsNotMainLoopActive 0"};
}  // namespace

TEST_F(ShutdownChainTest, EachWayOfQuittingRunsTheChainOnceAndExitsCleanly) {
    struct Case {
        const char* scenario;
        bool byWindowManager;
        std::vector<std::string> head;
    };
    const Case cases[] = {
        {"wm", true, {}},
        {"quit", false, {}},
        {"quit-twice", false, {}},  // the second quit does nothing
        {"force", false, {"ITalvixClient::Quit force"}},
        {"force-in-wait", false, {"ITalvixClient::Quit force"}},  // ends the nested wait too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        ::remove(m_install.JournalPath().c_str());
        Start(c.scenario);
        // The plug-ins' load entries ran after the top frame, last loaded first.
        const std::vector<std::string> started = m_install.Journal();
        // Checked separately because ChainLines removes the load lines.
        EXPECT_TRUE(Contains(started, "beta load") && Contains(started, "alpha load"));
        if (c.byWindowManager) CloseByWindowManager();
        // The exit is awaited before the journal is read, so the comparison sees the finished
        // chain up to "exit".
        EXPECT_EQ(WaitForExit(), 0);
        EXPECT_EQ(ChainLines(m_install.Journal()), ExpectedChain(c.head, kNoWait));
    }
}

TEST_F(ShutdownChainTest, AMainLoopThatStaysActiveDelaysTheReleaseByElevenSeconds) {
    Start("busy-three");
    EXPECT_EQ(WaitForExit(), 0);
    // Three answers of 1 and then a 0 make four lines; the first 0 ends the wait.
    EXPECT_EQ(ChainLines(m_install.Journal()),
              ExpectedChain({}, {"IsNotMainLoopActive 1", "IsNotMainLoopActive 1", "IsNotMainLoopActive 1",
                                 "IsNotMainLoopActive 0"}));

    ::remove(m_install.JournalPath().c_str());
    Start("busy-always");
    ASSERT_TRUE(WaitForLine("quit 7 GarbageCollectThread"));
    const auto quit = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForExit(), 0);
    // The clock starts when polling notices quit 7, slightly after the client wrote it, so the
    // bound sits half a second under the eleven seconds.
    EXPECT_GE(std::chrono::steady_clock::now() - quit, std::chrono::milliseconds(10500));
    // Eleven answers of 1 with no closing 0: the wait gives up and the release runs in full all
    // the same.
    EXPECT_EQ(ChainLines(m_install.Journal()),
              ExpectedChain({}, std::vector<std::string>(11, "IsNotMainLoopActive 1")));
}

TEST_F(ShutdownChainTest, AnUpdateAcceptedHandsOverAndQuits) {
    UseUpdateLibrary("found");
    Start("update-ok");
    EXPECT_EQ(WaitForExit(), 0);
    const std::vector<std::string> journal = m_install.Journal();
    // Needs its own check, as ChainLines drops dialog lines.
    EXPECT_TRUE(Contains(journal, "dialog Software Update|Updates found, update now?"));
    EXPECT_EQ(ChainLines(journal), ExpectedChain({"wxUpdateAndExit"}, kNoWait));
}

TEST_F(ShutdownChainTest, AnUpdateDeclinedLeavesTheClientRunning) {
    UseUpdateLibrary("found");
    Start("update-cancel");
    ASSERT_TRUE(WaitForLine("dialog Software Update|Updates found, update now?"));
    // 0 means the child exists and has not ended; had it ended, this call would have reaped it.
    EXPECT_EQ(waitpid(m_pid, nullptr, WNOHANG), 0);  // still running
    CloseByWindowManager();
    EXPECT_EQ(WaitForExit(), 0);
    EXPECT_FALSE(Contains(m_install.Journal(), "wxUpdateAndExit"));
    EXPECT_EQ(ChainLines(m_install.Journal()), ExpectedChain({}, kNoWait));
}

TEST_F(ShutdownChainTest, NoUpdateIsToldOnlyWhenTheUserAsked) {
    UseUpdateLibrary("current");
    Start("manual-none");
    ASSERT_TRUE(WaitForLine("dialog Software Update|You need not update for your version is up-to-date!"));
    CloseByWindowManager();
    EXPECT_EQ(WaitForExit(), 0);
    // Collected after the exit, so a dialog from either check would be in the list; a second entry
    // would mean the start-up check had spoken too.
    std::vector<std::string> dialogs;
    for (const std::string& line : m_install.Journal())
        if (line.rfind("dialog Software Update|", 0) == 0) dialogs.push_back(line);
    // The check at start-up found nothing and said nothing.
    EXPECT_EQ(dialogs.size(), 1u) << ::testing::PrintToString(dialogs);
}

TEST_F(ShutdownChainTest, AHangingUpdateCheckIsEndedAfterItsWait) {
    UseUpdateLibrary("hangs");
    Start("update-hangs");
    EXPECT_EQ(WaitForExit(), 0);
    // The extra line must fall between "release 1 CheckThread::Stop" and "release 2 timers",
    // showing that the hanging check was ended while stopping the thread and that the rest of the
    // release followed.
    EXPECT_EQ(ChainLines(m_install.Journal()), ExpectedChain({}, kNoWait, {"update check ended"}));
}

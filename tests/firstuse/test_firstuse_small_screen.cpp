// The real client's first start on a small screen (an X server of the
// test's own at 800x600 or 1024x600, openbox): its main window shows whole
// inside the screen, also with a size kept from a larger screen, and what it
// only has to say about its own files (a language entry it leaves out) goes
// to its output, never into a box a new user has to answer. Signed in, the
// main window still fits the screen, in the usual and in the work mode, and
// its bottom bar's unread button (the only way to a waiting request without a
// tray) is in view: a real click on it, or on its count, opens the request.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "ChatConfig.h"
#include "bare_xmpp_client.h"
#include "child_program.h"
#include "prosody_server.h"
#include "client_loop.h"
#include "client_windows_x11.h"
#include "event_pump.h"
#include "fixture_folder.h"
#include "openbox_session.h"
#include "temp_folder.h"
#include "wait_limits.h"

extern char** environ;

using talvix::test::ChildProgram;
using talvix::test::ClientLoop;
using talvix::test::ClientWindow;
using talvix::test::ClientWindowsX11;
using talvix::test::InstallFolderFixture;
using talvix::test::kSlowWaitMs;
using talvix::test::MainWindowOf;
using talvix::test::OpenboxSession;
using talvix::test::PumpUntil;
using talvix::test::SessionBus;
using talvix::test::TempFolder;
using talvix::test::BareXmppClient;

namespace {

/// An X server of the test's own with one screen of `width` x `height`; the
/// programs the test starts meanwhile (window manager, client) use it.
class SmallXServer {
public:
    SmallXServer(int width, int height) {
        int fds[2];
        if (pipe(fds) != 0) return;
        const std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", size, "-nolisten", "tcp", "-noreset"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        // The server writes its display number once it accepts connections.
        std::string number;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSlowWaitMs);
        while (m_pid > 0 && std::chrono::steady_clock::now() < until) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) return;
        const char* old = getenv("DISPLAY");
        if (old) m_oldDisplay = old;
        setenv("DISPLAY", (":" + number).c_str(), 1);
        m_ready = true;
    }
    ~SmallXServer() {
        if (m_ready) {
            if (m_oldDisplay)
                setenv("DISPLAY", m_oldDisplay->c_str(), 1);
            else
                unsetenv("DISPLAY");
        }
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    SmallXServer(const SmallXServer&) = delete;
    SmallXServer& operator=(const SmallXServer&) = delete;

    bool Ready() const { return m_ready; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
    std::optional<std::string> m_oldDisplay;
};

/// A language list whose second entry names no folder of the installation.
const char kLanguagesWithABadEntry[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Languages>\n"
    "  <Language id=\"1\" name=\"English\" path=\"locale/en\" select=\"1\"/>\n"
    "  <Language id=\"7\" name=\"Elsewhere\" path=\"../../etc\" select=\"0\"/>\n"
    "</Languages>\n";
const char kLanguageLeftOut[] = "language 7 names the folder \"../../etc\"";

struct ScreenCase {
    const char* name;
    int width, height;
    /// The main window's size kept in the settings (0: none, a first start).
    int keptWidth, keptHeight;
};

class FirstUseSmallScreen : public ::testing::TestWithParam<ScreenCase> {};

std::string Describe(const std::vector<ClientWindow>& windows) {
    std::string text;
    for (const ClientWindow& w : windows)
        text += "\n  \"" + w.title + "\" " + w.frame.Describe() + (w.box ? " (box)" : "");
    return text;
}

}  // namespace

TEST_P(FirstUseSmallScreen, TheMainWindowShowsWholeAndNoBoxGreetsTheUser) {
    const ScreenCase& s = GetParam();
    SmallXServer server(s.width, s.height);
    ASSERT_TRUE(server.Ready()) << "Xvfb did not start";
    OpenboxSession windowManager;
    ASSERT_TRUE(windowManager.Ready());
    ClientWindowsX11 screen;
    ASSERT_TRUE(screen.Open());
    SessionBus bus;
    ASSERT_TRUE(bus.Connected()) << "run under dbus-run-session";

    TempFolder home, runtime;
    ASSERT_FALSE(home.Path().empty() || runtime.Path().empty());
    setenv("TALVIX_HOME", home.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (runtime.Path() + "/data").c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);
    ASSERT_EQ(mkdir((home.Path() + "/locale").c_str(), 0700), 0);
    ASSERT_TRUE(InstallFolderFixture::WriteFile(home.Path() + "/locale/Language.xml", kLanguagesWithABadEntry, 0600));
    if (s.keptWidth > 0) {
        ASSERT_EQ(mkdir((home.Path() + "/config").c_str(), 0700), 0);
        ASSERT_TRUE(InstallFolderFixture::WriteFile(home.Path() + "/config/talvix.ini",
                                                    "[Windows]\nMainFrmWidth=" + std::to_string(s.keptWidth) +
                                                        "\nMainFrmHeight=" + std::to_string(s.keptHeight) + "\n",
                                                    0600));
    }

    ChildProgram client(std::vector<std::string>{TALVIX_PROGRAM});
    ClientLoop loop(bus, client.Pid());
    ASSERT_TRUE(PumpUntil([&] { return client.Wait(0) || loop.StartUpOver(); }));
    ASSERT_FALSE(client.Wait(0)) << "the client ended (status " << client.ExitCode() << "):\n" << client.Output();
    // A box left to the loop's first idle turn shows after two more turns,
    // and is taken in by the window manager once it answered a request sent after them.
    ASSERT_TRUE(loop.Answers() && loop.Answers()) << client.Output();
    ASSERT_TRUE(screen.SyncWithWindowManager(kSlowWaitMs));

    std::optional<ClientWindow> main;
    ASSERT_TRUE(PumpUntil([&] { return (main = MainWindowOf(screen, client.Pid())).has_value(); }))
        << Describe(screen.ShownWindowsOf(client.Pid()));
    const talvix::test::ScreenRect whole{0, 0, s.width, s.height};
    EXPECT_TRUE(main->frame.x >= 0 && main->frame.y >= 0 && main->frame.x + main->frame.width <= s.width &&
                main->frame.y + main->frame.height <= s.height)
        << "main window " << main->frame.Describe() << " on " << whole.Describe();

    const std::vector<ClientWindow> windows = screen.ShownWindowsOf(client.Pid());
    for (const ClientWindow& w : windows) EXPECT_FALSE(w.box) << "the client shows a box:" << Describe(windows);
    EXPECT_NE(client.Output().find(kLanguageLeftOut), std::string::npos) << client.Output();

    EXPECT_TRUE(client.Stop(kSlowWaitMs)) << client.Output();
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstUseSmallScreen,
                         ::testing::Values(ScreenCase{"At800x600", 800, 600, 0, 0},
                                           ScreenCase{"At1024x600", 1024, 600, 0, 0},
                                           ScreenCase{"At800x600WithALargerKeptSize", 800, 600, 1600, 1200}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return info.param.name; });

namespace {

struct SignedInCase {
    const char* name;
    int width, height;
    /// A script of the deployment answers "GetWorkMode" with 2 (the work mode).
    bool workMode;
    /// The click goes to the unread count ("[1]") beside the button: part of the button.
    bool onTheCount;
};

class SignedInSmallScreen : public ::testing::TestWithParam<SignedInCase> {};

/// An install folder of the test's own: the build's, with a start-up script
/// that answers "GetWorkMode" with 2.
class WorkModeInstallFolder {
public:
    explicit WorkModeInstallFolder(const TempFolder& folder) {
        namespace fs = std::filesystem;
        const fs::path build = fs::path(TALVIX_PROGRAM).parent_path();
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(build, error)) {
            if (entry.path().filename() == "extensions") continue;
            fs::create_symlink(entry.path(), fs::path(folder.Path()) / entry.path().filename(), error);
            if (error) return;
        }
        const std::string extensions = folder.Path() + "/extensions";
        m_ready = mkdir(extensions.c_str(), 0755) == 0 &&
                  InstallFolderFixture::WriteFile(extensions + "/todomsg.wx.lua",
                                                  "function GetWorkMode() return 2 end\n", 0644);
    }
    bool Ready() const { return m_ready; }

private:
    bool m_ready = false;
};

}  // namespace

TEST_P(SignedInSmallScreen, TheMainWindowFitsAndItsUnreadButtonOpensAWaitingRequest) {
    const SignedInCase& s = GetParam();
    SmallXServer server(s.width, s.height);
    ASSERT_TRUE(server.Ready()) << "Xvfb did not start";
    OpenboxSession windowManager;
    ASSERT_TRUE(windowManager.Ready());
    ClientWindowsX11 screen;
    ASSERT_TRUE(screen.Open());
    SessionBus bus;
    ASSERT_TRUE(bus.Connected()) << "run under dbus-run-session";

    talvix::test::ProsodyOptions options;
    options.users = {{"alice", "secret"}, {"bob", "secret"}};
    talvix::test::ProsodyServer xmpp(options);
    ASSERT_TRUE(xmpp.Start()) << xmpp.Error();

    TempFolder home, runtime, install;
    ASSERT_FALSE(home.Path().empty() || runtime.Path().empty() || install.Path().empty());
    setenv("TALVIX_HOME", home.Path().c_str(), 1);
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    setenv("XDG_DATA_HOME", (runtime.Path() + "/data").c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);
    if (s.workMode) {
        WorkModeInstallFolder folder(install);
        ASSERT_TRUE(folder.Ready());
        setenv("TALVIX_DATA_DIR", install.Path().c_str(), 1);
    }
    SetConfig_SelectServer(1);
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort(wxString::Format("%d", xmpp.Port()));
    SetConfig_XmppDomain(xmpp.Domain());
    SetConfig_CAFile(xmpp.CaFile());

    ChildProgram client(std::vector<std::string>{TALVIX_PROGRAM});
    if (s.workMode) unsetenv("TALVIX_DATA_DIR");
    ClientLoop loop(bus, client.Pid());
    ASSERT_TRUE(PumpUntil([&] { return client.Wait(0) || loop.StartUpOver(); }));
    ASSERT_FALSE(client.Wait(0)) << "the client ended (status " << client.ExitCode() << "):\n" << client.Output();

    ChildProgram login({TALVIXCTL_PROGRAM, "Login", "alice", "-", "0"}, std::string("secret"));
    ASSERT_TRUE(login.Wait(kSlowWaitMs)) << login.Output();
    ASSERT_NE(login.Output().find("result=0"), std::string::npos) << login.Output() << client.Output();

    // A colleague's contact request waits behind the bottom bar's unread button.
    BareXmppClient bob("bob", xmpp.Domain(), "secret", "desk", "127.0.0.1", xmpp.Port(), xmpp.CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    bob.Send("<presence to='alice@" + xmpp.Domain() + "' type='subscribe'/>");

    // Signed in and laid out: the main window keeps one place and size
    // inside the screen (the window manager has answered after the layout).
    const talvix::test::ScreenRect whole{0, 0, s.width, s.height};
    std::optional<ClientWindow> main;
    talvix::test::ScreenRect last{-1, -1, -1, -1};
    int steady = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            if (!loop.Answers() || !screen.SyncWithWindowManager(kSlowWaitMs)) return false;
            main = MainWindowOf(screen, client.Pid());
            if (!main) return false;
            const auto& f = main->frame;
            steady = (f.x == last.x && f.y == last.y && f.width == last.width && f.height == last.height) ? steady + 1 : 0;
            last = f;
            return steady >= 3;
        },
        kSlowWaitMs))
        << Describe(screen.ShownWindowsOf(client.Pid()));
    const talvix::test::ScreenRect& f = main->frame;
    EXPECT_TRUE(f.x >= 0 && f.y >= 0 && f.x + f.width <= s.width && f.y + f.height <= s.height)
        << "main window " << f.Describe() << " on " << whole.Describe();
    // Wide enough for the main column's menu bar and tool bar.
    EXPECT_GE(f.width, 300) << "main window " << f.Describe();

    // The unread button: the bottom bar's first button, 4 to 28 pixels above
    // the window's bottom edge (within its frame's border), its count beside it.
    const int x = f.x + (s.onTheCount ? 52 : 20), y = f.y + f.height - 18;
    const std::vector<std::string> windowsBefore = [&] {
        std::vector<std::string> titles;
        for (const ClientWindow& w : screen.ShownWindowsOf(client.Pid())) titles.push_back(w.title);
        return titles;
    }();
    const auto requestShown = [&] {
        for (const ClientWindow& w : screen.ShownWindowsOf(client.Pid()))
            if (w.title == "Add Friends") return true;
        return false;
    };
    ASSERT_FALSE(requestShown());
    ASSERT_TRUE(PumpUntil(
        [&] {
            // Clicked again until the request has arrived and opens.
            OpenboxSession::Run({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
            return loop.Answers() && screen.SyncWithWindowManager(kSlowWaitMs) && requestShown();
        },
        kSlowWaitMs))
        << "clicked at " << x << "," << y << " in " << f.Describe() << Describe(screen.ShownWindowsOf(client.Pid()))
        << "\n" << client.Output();

    EXPECT_TRUE(client.Stop(kSlowWaitMs)) << client.Output();
}

INSTANTIATE_TEST_SUITE_P(Screens, SignedInSmallScreen,
                         ::testing::Values(SignedInCase{"At800x600", 800, 600, false, false},
                                           SignedInCase{"At1024x600ByTheCount", 1024, 600, false, true},
                                           SignedInCase{"At800x600InWorkModeByTheCount", 800, 600, true, true},
                                           SignedInCase{"At1024x600InWorkMode", 1024, 600, true, false}),
                         [](const ::testing::TestParamInfo<SignedInCase>& info) { return info.param.name; });

// The real client without a tray host (openbox, no tray): a way back to the
// main window always stays. Minimised from the close question it keeps its
// task-bar entry, and the program started again for the same user brings it
// back and ends. Closed while it signs in to a server that does not answer,
// the client ends cleanly (no hidden process lives on), and meanwhile its
// automation does not call it signed in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ChatConfig.h"
#include "child_program.h"
#include "client_loop.h"
#include "client_windows_x11.h"
#include "event_pump.h"
#include "openbox_session.h"
#include "prosody_server.h"
#include "silent_server.h"
#include "temp_folder.h"
#include "wait_limits.h"

using talvix::test::ChildProgram;
using talvix::test::ClientLoop;
using talvix::test::ClientWindow;
using talvix::test::ClientWindowsX11;
using talvix::test::kSlowWaitMs;
using talvix::test::MainWindowOf;
using talvix::test::OpenboxSession;
using talvix::test::PumpUntil;
using talvix::test::SessionBus;
using talvix::test::TempFolder;
using talvix::test::WindowKeeping;

namespace {

/// How long a client whose windows are gone may take to end (its quit waits
/// up to about 11 s for the web engine's loop, then releases).
constexpr int kEndAfterHidingMs = 30000;

/// Runs talvixctl to its end; its output, empty when it did not end in time.
std::string Ctl(const std::vector<std::string>& arguments, const std::string& input = {}) {
    std::vector<std::string> argv{TALVIXCTL_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProgram run(argv, input);
    return run.Wait(kSlowWaitMs) ? run.Output() : std::string();
}

std::string Describe(const std::vector<ClientWindow>& windows) {
    std::string text;
    for (const ClientWindow& w : windows)
        text += "\n  \"" + w.title + "\" " + w.frame.Describe() + (w.box ? " (box)" : "");
    return text;
}

std::string Describe(const WindowKeeping& k) {
    return std::string("listed=") + (k.listed ? "1" : "0") + " task-bar=" + (k.inTaskBar ? "1" : "0") +
           " iconic=" + (k.iconic ? "1" : "0") + " viewable=" + (k.viewable ? "1" : "0");
}

/// Asks the window manager to close `window`, as its close box does.
bool CloseByWindowManager(unsigned long window) {
    return OpenboxSession::Run({"wmctrl", "-i", "-c", std::to_string(window)});
}

}  // namespace

class WayBack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_windowManager.Ready()) << "openbox did not start";
        ASSERT_TRUE(m_screen.Open());
        ASSERT_TRUE(m_bus.Connected()) << "run under dbus-run-session";
        ASSERT_FALSE(m_home.Path().empty() || m_runtime.Path().empty());
        setenv("TALVIX_HOME", m_home.Path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_runtime.Path().c_str(), 1);
        setenv("XDG_DATA_HOME", (m_runtime.Path() + "/data").c_str(), 1);
        setenv("TALVIX_NO_KEYRING", "1", 1);
        SetConfig_SelectServer(1);
        SetConfig_ServerIP("127.0.0.1");
    }

    /// Starts the client and waits for the end of its start-up.
    void StartClient() {
        m_client = std::make_unique<ChildProgram>(std::vector<std::string>{TALVIX_PROGRAM});
        m_loop = std::make_unique<ClientLoop>(m_bus, m_client->Pid());
        ASSERT_TRUE(PumpUntil([&] { return m_client->Wait(0) || m_loop->StartUpOver(); }));
        ASSERT_FALSE(m_client->Wait(0)) << "the client ended (status " << m_client->ExitCode() << "):\n"
                                        << m_client->Output();
    }

    std::optional<ClientWindow> WaitForMainWindow() {
        std::optional<ClientWindow> main;
        PumpUntil([&] { return (main = MainWindowOf(m_screen, m_client->Pid())).has_value(); }, kSlowWaitMs);
        return main;
    }

    std::optional<ClientWindow> WaitForWindow(const std::string& title) {
        std::optional<ClientWindow> found;
        PumpUntil([&] {
            for (const ClientWindow& w : m_screen.ShownWindowsOf(m_client->Pid()))
                if (w.title == title) found = w;
            return found.has_value();
        }, kSlowWaitMs);
        return found;
    }

    OpenboxSession m_windowManager;
    ClientWindowsX11 m_screen;
    SessionBus m_bus;
    TempFolder m_home, m_runtime;
    std::unique_ptr<ChildProgram> m_client;
    std::unique_ptr<ClientLoop> m_loop;
};

TEST_F(WayBack, MinimisedFromTheCloseQuestionItKeepsItsTaskBarEntryAndASecondStartBringsItBack) {
    talvix::test::ProsodyOptions options;
    options.users = {{"alice", "secret"}};
    talvix::test::ProsodyServer xmpp(options);
    ASSERT_TRUE(xmpp.Start()) << xmpp.Error();
    SetConfig_ServerPort(wxString::Format("%d", xmpp.Port()));
    SetConfig_XmppDomain(xmpp.Domain());
    SetConfig_CAFile(xmpp.CaFile());
    ASSERT_NO_FATAL_FAILURE(StartClient());
    ASSERT_NE(Ctl({"Login", "alice", "-", "0"}, "secret").find("result=0"), std::string::npos) << m_client->Output();

    std::optional<ClientWindow> main = WaitForMainWindow();
    ASSERT_TRUE(main) << Describe(m_screen.ShownWindowsOf(m_client->Pid()));
    ASSERT_TRUE(CloseByWindowManager(main->id));
    const std::optional<ClientWindow> question = WaitForWindow("Quit Confirm");
    ASSERT_TRUE(question) << Describe(m_screen.ShownWindowsOf(m_client->Pid()));
    // "Minimize main frame,not quit" is chosen on a first close: its OK button,
    // 50 pixels above the bottom of the box's 166-pixel content (the skin
    // draws the box's caption above that content).
    ASSERT_TRUE(OpenboxSession::Run({"xdotool", "mousemove", "--sync", std::to_string(question->inside.x + 217),
                                     std::to_string(question->inside.y + question->inside.height - 50), "click", "1"}));

    WindowKeeping keeping;
    ASSERT_TRUE(PumpUntil([&] { return (keeping = m_screen.KeepingOf(main->id)).iconic; }, kSlowWaitMs))
        << Describe(keeping) << "\n" << m_client->Output();
    EXPECT_TRUE(keeping.inTaskBar) << Describe(keeping);
    EXPECT_FALSE(m_client->Wait(0)) << m_client->Output();

    // Started again for the same user: the first comes forward, no second client runs.
    ChildProgram again(std::vector<std::string>{TALVIX_PROGRAM});
    ASSERT_TRUE(again.Wait(kSlowWaitMs)) << "a second client runs";
    EXPECT_EQ(again.ExitCode(), 0) << again.Output();
    EXPECT_NE(again.Output().find("already runs for this user"), std::string::npos) << again.Output();
    EXPECT_TRUE(PumpUntil([&] {
        keeping = m_screen.KeepingOf(main->id);
        return keeping.viewable && !keeping.iconic;
    }, kSlowWaitMs)) << Describe(keeping) << "\n" << m_client->Output();

    EXPECT_NE(Ctl({"Quit", "1"}).find("hr=0"), std::string::npos);
    ASSERT_TRUE(m_client->Wait(kSlowWaitMs)) << m_client->Output();
    EXPECT_EQ(m_client->ExitCode(), 0) << m_client->Output();
}

// Closing the main window while the sign-in waits for a server that never
// answers, a few times over, with and without a Quit call after it (a crash
// at the end of such a quit came once in several runs).
TEST_F(WayBack, ClosedWhileSigningInToASilentServerTheClientEndsCleanly) {
    talvix::test::SilentServer silent;
    ASSERT_GT(silent.Port(), 0);
    SetConfig_ServerPort(wxString::Format("%d", silent.Port()));
    SetConfig_XmppDomain("localhost");
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        ASSERT_NO_FATAL_FAILURE(StartClient());
        std::optional<ClientWindow> main = WaitForMainWindow();
        ASSERT_TRUE(main) << Describe(m_screen.ShownWindowsOf(m_client->Pid()));
        ChildProgram login({TALVIXCTL_PROGRAM, "Login", "alice", "-", "0"}, std::string("secret"));
        ASSERT_TRUE(PumpUntil([&] { return silent.HasCaller(); }, kSlowWaitMs)) << m_client->Output();
        // Signing in is not being signed in.
        EXPECT_NE(Ctl({"IsLoggedIn"}).find("logged_in=0"), std::string::npos);

        ASSERT_TRUE(CloseByWindowManager(main->id));
        // A caller's Quit after the close (as a user's script would send it)
        // meets the quit under way, or no client at all; every other run
        // leaves the close alone.
        if (run % 2 == 1) Ctl({"Quit", "1"});
        // It ends; until then a window of it stays on the screen.
        bool hiddenWhileRunning = false;
        const bool ended = PumpUntil([&] {
            if (m_client->Wait(0)) return true;
            if (m_screen.ShownWindowsOf(m_client->Pid()).empty()) {
                // Hidden by the quit, it must end soon after.
                hiddenWhileRunning = !m_client->Wait(kEndAfterHidingMs);
                return !hiddenWhileRunning;
            }
            return false;
        }, kSlowWaitMs);
        EXPECT_FALSE(hiddenWhileRunning) << "no window stays while the client runs on\n" << m_client->Output();
        ASSERT_TRUE(ended || m_client->Wait(kSlowWaitMs)) << m_client->Output();
        EXPECT_EQ(m_client->ExitCode(), 0) << "(-1: a signal)\n" << m_client->Output();
        login.Wait(kSlowWaitMs);
        m_client.reset();
        m_loop.reset();
    }
}

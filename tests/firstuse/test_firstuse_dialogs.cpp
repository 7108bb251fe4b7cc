// The close question and About as a new user meets them: a real client
// process under openbox, its main window closed by the window manager, the
// dialogs measured by the X server and answered with the real pointer.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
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

// Spawn hands this environment to each child it starts. That is how the folder set in SetUp
// reaches the client: setenv has to run before Start, because a child gets its copy when it is
// spawned.
extern char** environ;

using talvix::test::InstallFolderFixture;

namespace {
// Used in two ways: wmctrl -F compares it as a whole title, and the tray test puts it between ^
// and $ as an xdotool pattern.
const char* const kMainTitle = "Talvix first use";

// Finds the program through PATH and returns its pid, or -1 when it cannot be started. The argv
// pointers borrow the strings in args, which outlive the call. The caller has to reap the child
// with waitpid.
pid_t Spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

// Waits without a time limit and is true only for a normal exit with status 0.
bool RunTool(const std::vector<std::string>& args) {
    const pid_t pid = Spawn(args);
    int status = 0;
    // The pid test has to come first: waitpid with -1 would reap some other child, such as
    // openbox.
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

/// What a shell command prints (xdotool's answers).
std::string Output(const std::string& command) {
    std::string out;
    // A pipe that cannot be opened gives the same empty string as a command that prints nothing,
    // and the command's exit status is dropped. Line ends stay in the result.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
        pclose(pipe);
    }
    return out;
}

// Polls every 50 ms. The condition is tried before the clock is read, so it runs at least once,
// and a slow condition can overrun the limit because the time is checked only between tries.
template <typename F>
bool WaitFor(F done, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    // Shared edges count as inside: 100x24+300+276 fits 300x200+100+100, since 300+100 = 100+300
    // and 276+24 = 100+200.
    bool Contains(const Rect& r) const { return r.x >= x && r.y >= y && r.x + r.w <= x + w && r.y + r.h <= y + h; }
    int CentreX() const { return x + w / 2; }
    int CentreY() const { return y + h / 2; }
};
// Prints the usual X geometry form, such as 320x180+40+25, in the failure messages.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << r.w << "x" << r.h << "+" << r.x << "+" << r.y;
}

/// The X server's view of the top-level window titled `title` (its client
/// window: the skinned caption included), or an empty rectangle.
Rect WindowOnScreen(const std::string& title) {
    // The ^ and $ keep a longer title that merely contains this one from matching. The title is
    // pasted into a quoted shell word and read as a pattern, so it must be plain text without a
    // single quote.
    const std::string id = Output("xdotool search --onlyvisible --name '^" + title + "$' 2>/dev/null | head -n1");
    if (id.empty()) return {};
    std::istringstream shell(Output("xdotool getwindowgeometry --shell " + id));
    // The answer is one NAME=value pair a line: "WIDTH=640" gives the key WIDTH and the value 640.
    // Names not asked for below are passed over.
    Rect r;
    std::string line;
    while (std::getline(shell, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const int value = std::atoi(line.c_str() + eq + 1);
        if (key == "X") r.x = value;
        if (key == "Y") r.y = value;
        if (key == "WIDTH") r.w = value;
        if (key == "HEIGHT") r.h = value;
    }
    return r;
}

// --sync makes xdotool wait for the pointer to arrive, so the press cannot land at the old place.
// If the move fails, nothing is clicked.
bool Click(int x, int y) {
    return RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}) &&
           RunTool({"xdotool", "click", "1"});
}

// One openbox serves the whole suite, while each test gets its own install folder and client
// process. Tests learn what the client did from the journal and what is on the screen from the X
// tools.
class FirstUseDialogs : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_openbox = Spawn({"openbox", "--sm-disable"});
        ASSERT_GT(s_openbox, 0);
        // wmctrl -m succeeds only once a window manager answers. Without this wait a client could
        // start before anything handles its close and iconise requests.
        ASSERT_TRUE(WaitFor([] { return RunTool({"wmctrl", "-m"}); }, talvix::test::kSlowWaitMs)) << "no openbox";
    }
    static void TearDownTestSuite() {
        // A failed Spawn leaves -1 here, and kill with -1 would signal every process the user may
        // signal.
        if (s_openbox > 0) {
            kill(s_openbox, SIGTERM);
            waitpid(s_openbox, nullptr, 0);
        }
    }
    void SetUp() override {
        const std::string home = m_install.MakeFolder("home");
        setenv("TALVIX_HOME", home.c_str(), 1);
        setenv("TALVIX_NO_KEYRING", "1", 1);
    }
    void TearDown() override {
        // Zero means that no client was started or that WaitForExit has already reaped it; kill
        // with 0 would signal the test's own process group. Some tests end with the client still
        // running, hence the kill.
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        unsetenv("TALVIX_HOME");
    }

    // Compares whole lines and asks for the journal anew on each call, so it can serve as a
    // WaitFor condition.
    bool Has(const std::string& line) const {
        for (const std::string& l : m_install.Journal())
            if (l == line) return true;
        return false;
    }
    std::string Journal() const {
        std::string all;
        for (const std::string& l : m_install.Journal()) all += l + "\n";
        return all;
    }
    // A failed ASSERT leaves only this method, so the tests call it inside ASSERT_NO_FATAL_FAILURE
    // to stop as well.
    void Start(const std::string& scenario) {
        m_pid = Spawn({FIRSTUSE_CLIENT, scenario});
        ASSERT_GT(m_pid, 0);
        ASSERT_TRUE(WaitFor([&] { return Has("ready"); }, talvix::test::kSlowWaitMs)) << Journal();
    }
    /// The dialog the client reported as shown: its title and its controls by id.
    struct Shown {
        std::string title;
        std::vector<std::pair<int, Rect>> controls;
        // An id that was not reported gives an empty rectangle, which callers can tell by its zero
        // width.
        Rect Control(int id) const {
            for (const auto& c : controls)
                if (c.first == id) return c.second;
            return {};
        }
    };
    Shown WaitForDialog() {
        Shown shown;
        // "dialog shown" is the signal that the title and control lines can be read. On a timeout
        // the title stays empty, and the tests' title checks fail.
        if (!WaitFor([&] { return Has("dialog shown"); }, talvix::test::kSlowWaitMs)) return shown;
        for (const std::string& line : m_install.Journal()) {
            // "dialog Quit Confirm" gives the title "Quit Confirm". The marker line has the same
            // prefix and would otherwise turn the title into "shown".
            if (line.rfind("dialog ", 0) == 0 && line != "dialog shown") shown.title = line.substr(7);
            if (line.rfind("control ", 0) != 0) continue;
            // "control 5100 200 150 80 24" becomes id 5100 with the rectangle 80x24+200+150, in
            // screen coordinates, as Click needs them.
            std::istringstream in(line.substr(8));
            int id = 0;
            Rect r;
            in >> id >> r.x >> r.y >> r.w >> r.h;
            shown.controls.emplace_back(id, r);
        }
        return shown;
    }
    /// Every control of the dialog lies inside the dialog's window on the screen.
    void ExpectControlsInside(const Shown& shown, size_t atLeast) {
        const Rect window = WindowOnScreen(shown.title);
        ASSERT_GT(window.w, 0) << "no window \"" << shown.title << "\" on the screen";
        ASSERT_GE(shown.controls.size(), atLeast) << Journal();
        for (const auto& c : shown.controls)
            EXPECT_TRUE(window.Contains(c.second)) << "control " << c.first << " at " << c.second << " outside the window "
                                                   << window;
    }
    int WaitForExit(int ms) {
        int status = 0;
        pid_t ended = 0;
        // With WNOHANG waitpid returns 0 while the client runs and its pid once it has ended,
        // which also reaps it.
        WaitFor([&] { return (ended = waitpid(m_pid, &status, WNOHANG)) == m_pid; }, ms);
        // After a timeout m_pid is kept, so that TearDown still kills the client.
        if (ended != m_pid) return -1;
        // The pid is reaped and may be reused by the system, so TearDown must not signal it.
        m_pid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    static pid_t s_openbox;
    InstallFolderFixture m_install;
    pid_t m_pid = 0;
};
pid_t FirstUseDialogs::s_openbox = 0;

// Control ids of the close question.
const int kOk = 5100;
const int kMinimise = 1001;
const int kQuit = 1002;
const int kDontAsk = 1003;

}  // namespace

TEST_F(FirstUseDialogs, TheCloseBoxAsksAndQuitsAsChosen) {
    ASSERT_NO_FATAL_FAILURE(Start("close"));
    // wmctrl fails until a window with exactly this title exists, so the loop waits for the window
    // and stops at the first close request that goes out.
    ASSERT_TRUE(WaitFor([] { return RunTool({"wmctrl", "-F", "-c", kMainTitle}); }, 30000)) << "no main window";
    const Shown shown = WaitForDialog();
    ASSERT_EQ(shown.title, "Quit Confirm") << Journal();
    ExpectControlsInside(shown, 5);
    const Rect quit = shown.Control(kQuit);
    const Rect ok = shown.Control(kOk);
    // Clicks 6 pixels in from the left edge at half height: a control 120x20+200+150 is hit at
    // 206,160.
    ASSERT_TRUE(Click(quit.x + 6, quit.CentreY()));
    ASSERT_TRUE(Click(ok.CentreX(), ok.CentreY()));
    EXPECT_EQ(WaitForExit(60000), 0) << Journal();
    // The journal belongs to the fixture and can still be read after the client has ended.
    EXPECT_TRUE(Has("quit 1 QuitApplication hook")) << Journal();
}

TEST_F(FirstUseDialogs, TheCloseBoxMinimisesWhenThatIsChosen) {
    ASSERT_NO_FATAL_FAILURE(Start("close"));
    ASSERT_TRUE(WaitFor([] { return RunTool({"wmctrl", "-F", "-c", kMainTitle}); }, 30000)) << "no main window";
    const Shown shown = WaitForDialog();
    ASSERT_EQ(shown.title, "Quit Confirm") << Journal();
    ExpectControlsInside(shown, 5);
    const Rect minimise = shown.Control(kMinimise);
    const Rect dontAsk = shown.Control(kDontAsk);
    const Rect ok = shown.Control(kOk);
    ASSERT_GT(dontAsk.w, 0);
    ASSERT_TRUE(Click(minimise.x + 6, minimise.CentreY()));
    ASSERT_TRUE(Click(ok.CentreX(), ok.CentreY()));
    // Without a tray host the window keeps its task-bar entry: it is iconised, not hidden.
    EXPECT_TRUE(WaitFor([&] { return Has("main iconized"); }, talvix::test::kSlowWaitMs)) << Journal();
    EXPECT_FALSE(Has("main hidden")) << Journal();
    EXPECT_FALSE(Has("quit 1 QuitApplication hook")) << Journal();
    // Zero means the child exists and has not ended; its pid here would mean that the choice quit
    // the client.
    EXPECT_EQ(waitpid(m_pid, nullptr, WNOHANG), 0) << "the client ended";
}

TEST_F(FirstUseDialogs, AboutShowsItsButtonInsideAndClosesWithIt) {
    ASSERT_NO_FATAL_FAILURE(Start("about"));
    const Shown shown = WaitForDialog();
    ASSERT_FALSE(shown.title.empty()) << Journal();
    ExpectControlsInside(shown, 1);
    const Rect ok = shown.Control(kOk);
    // A missing button would give an empty rectangle, and the click below would go to the screen's
    // corner at 0,0.
    ASSERT_GT(ok.w, 0) << Journal();
    ASSERT_TRUE(Click(ok.CentreX(), ok.CentreY()));
    EXPECT_TRUE(WaitFor([&] { return Has("about ended"); }, talvix::test::kSlowWaitMs)) << Journal();
}

TEST_F(FirstUseDialogs, TrayQuitWhileIconisedRestoresTheWindowBeforeTheQuitStarts) {
    ASSERT_NO_FATAL_FAILURE(Start("trayquit"));
    // Prints the window's id only while it is shown. The command serves first to wait for the
    // window and then, piped into xargs, to minimise it.
    const std::string shown = "xdotool search --onlyvisible --name '^" + std::string(kMainTitle) + "$' 2>/dev/null";
    ASSERT_TRUE(WaitFor([&] { return !Output(shown).empty(); }, 30000)) << "no main window";
    // The window manager iconises the window; the client then picks Quit from its tray menu.
    ASSERT_TRUE(WaitFor([&] { return RunTool({"sh", "-c", shown + " | head -n1 | xargs -r xdotool windowminimize"}) &&
                                     WaitFor([&] { return Has("main iconized"); }, 2000); },
                        talvix::test::kSlowWaitMs))
        << Journal();
    // The test sends no quit itself: the client's "trayquit" scenario does so after it has been
    // iconised.
    EXPECT_EQ(WaitForExit(60000), 0) << Journal();
    EXPECT_TRUE(Has("quit starts restored")) << Journal();
    EXPECT_TRUE(Has("quit 1 QuitApplication hook")) << Journal();
}

// The real client, signed in to a real prosody, with a menu or a submenu of
// its menu bar open: the desktop's signals and the bus's forced Quit
// end it promptly (the menu ends as Escape would end it), with exit code 0
// and every line received before the quit stored. A pop-up left open by the
// person never holds a log-out's quit.
#include <csignal>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/types.h>

#include <wx/filename.h>

#include "bare_xmpp_client.h"
#include "child_program.h"
#include "client_home.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "stored_bodies.h"
#include "wait_limits.h"

using talvix::test::BareXmppClient;
using talvix::test::ChildProgram;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;
using talvix::test::quit::StoredBodies;

namespace {

/// The default skin's main-window caption and the menu bar below it.
constexpr int kCaptionHeight = 34;
constexpr int kMenuBarHeight = 22;

int RunProgram(std::vector<std::string> argv, std::string* output = nullptr, const std::string& input = {}) {
    ChildProgram run(std::move(argv), input);
    if (!run.Wait(kSlowWaitMs)) return -1;
    if (output) *output = run.Output();
    return run.ExitCode();
}

int Ctl(std::vector<std::string> arguments, std::string* output = nullptr, const std::string& input = {}) {
    arguments.insert(arguments.begin(), TALVIXCTL_PROGRAM);
    return RunProgram(std::move(arguments), output, input);
}

bool Xdotool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    return RunProgram(std::move(arguments)) == 0;
}

struct Window {
    std::string id;
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};

/// The shown windows of `pid`, menus and drag icons among them.
std::vector<Window> WindowsOf(pid_t pid) {
    std::vector<Window> windows;
    std::string ids;
    if (RunProgram({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), ""}, &ids) != 0) return windows;
    std::istringstream lines(ids);
    for (std::string id; std::getline(lines, id);) {
        std::string shell, name;
        if (id.empty() || RunProgram({"xdotool", "getwindowgeometry", "--shell", id}, &shell) != 0) continue;
        RunProgram({"xdotool", "getwindowname", id}, &name);
        Window w;
        w.id = id;
        w.name = name.substr(0, name.find('\n'));
        std::istringstream values(shell);
        for (std::string line; std::getline(values, line);) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const int v = std::atoi(line.c_str() + eq + 1);
            const std::string key = line.substr(0, eq);
            if (key == "X") w.x = v;
            if (key == "Y") w.y = v;
            if (key == "WIDTH") w.width = v;
            if (key == "HEIGHT") w.height = v;
        }
        windows.push_back(w);
    }
    return windows;
}

/// The largest shown window of `pid` named `name`.
std::optional<Window> LargestNamed(pid_t pid, const std::string& name) {
    std::optional<Window> best;
    for (const Window& w : WindowsOf(pid))
        if (w.name == name && (!best || w.width * w.height > best->width * best->height)) best = w;
    return best;
}

std::set<std::string> WindowIds(pid_t pid) {
    std::set<std::string> ids;
    for (const Window& w : WindowsOf(pid)) ids.insert(w.id);
    return ids;
}

bool ClickAt(int x, int y, const char* button = "1") {
    return Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", button});
}

class QuitUnderPopup;

/// What the person left open when the quit came.
struct Popup {
    const char* name;
    /// Opens it; true once it is up.
    std::function<bool(QuitUnderPopup&)> open;
};

/// One way the desktop or a script asks the client to quit, without a question.
struct QuitWay {
    const char* name;
    std::function<bool(pid_t)> quit;
};

struct Case {
    Popup popup;
    QuitWay way;
};

class QuitUnderPopup : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        talvix::test::ProsodyOptions options;
        options.users = {{"alice", "secret"}, {"bob", "secret"}};
        m_server = std::make_unique<talvix::test::ProsodyServer>(options);
        ASSERT_TRUE(m_server->Start()) << m_server->Error();

        ASSERT_TRUE(talvix::test::MakeClientHome("talvix-quit-popup", *m_server, &m_home));

        m_client = std::make_unique<ChildProgram>(std::vector<std::string>{TALVIX_PROGRAM});
        ASSERT_TRUE(PumpUntil([] { return Ctl({"IsLoggedIn"}) == 0; }, kSlowWaitMs)) << m_client->Output();
        std::string answer;
        ASSERT_EQ(Ctl({"Login", "alice", "-", "0"}, &answer, "secret"), 0) << answer;
        ASSERT_NE(answer.find("result=0"), std::string::npos) << answer << m_server->Log();
        ASSERT_TRUE(PumpUntil([&] { return (m_main = LargestNamed(Pid(), "Talvix")) && m_main->width > 100; },
                              kSlowWaitMs))
            << m_client->Output();
    }
    void TearDown() override {
        // A client still held by its pop-up would hold its SIGTERM too.
        if (m_client && !m_client->Wait(0)) kill(m_client->Pid(), SIGKILL);
        m_client.reset();
        m_server.reset();
        unsetenv("TALVIX_HOME");
        unsetenv("XDG_RUNTIME_DIR");
        wxFileName::Rmdir(m_home, wxPATH_RMDIR_RECURSIVE);
    }

public:
    pid_t Pid() const { return m_client->Pid(); }
    const Window& Main() const { return *m_main; }

    /// Runs `action`, then waits for a window of the client's that was not shown before.
    bool RaisesWindow(const std::function<bool()>& action) {
        const std::set<std::string> before = WindowIds(Pid());
        if (!action()) return false;
        return PumpUntil(
            [&] {
                for (const std::string& id : WindowIds(Pid()))
                    if (!before.count(id)) return true;
                return false;
            },
            kSlowWaitMs);
    }

protected:
    std::unique_ptr<talvix::test::ProsodyServer> m_server;
    std::string m_home;
    std::unique_ptr<ChildProgram> m_client;
    std::optional<Window> m_main;
};

bool OpenMenuBarMenu(QuitUnderPopup& test) {
    // The first title of the bar below the caption: "System".
    const Window& main = test.Main();
    return test.RaisesWindow([&] { return ClickAt(main.x + 30, main.y + kCaptionHeight + kMenuBarHeight / 2); });
}

bool OpenSubMenu(QuitUnderPopup& test) {
    if (!OpenMenuBarMenu(test)) return false;
    // The menu has the keyboard: its second entry, "Status", opens a submenu.
    return test.RaisesWindow([] { return Xdotool({"key", "Down", "Down", "Right"}); });
}

bool BusForcedQuit(pid_t) { return Ctl({"Quit", "1"}) == 0; }
bool Sigterm(pid_t pid) { return kill(pid, SIGTERM) == 0; }
bool Sighup(pid_t pid) { return kill(pid, SIGHUP) == 0; }
bool Sigint(pid_t pid) { return kill(pid, SIGINT) == 0; }

const Popup kMenuBar{"MenuBarMenu", OpenMenuBarMenu};
const Popup kSubMenu{"SubMenu", OpenSubMenu};
const QuitWay kBus{"BusForcedQuit", BusForcedQuit};
const QuitWay kTerm{"Sigterm", Sigterm};

const Case kCases[] = {
    {kMenuBar, kBus}, {kMenuBar, kTerm}, {kMenuBar, {"Sighup", Sighup}}, {kMenuBar, {"Sigint", Sigint}},
    {kSubMenu, kBus}, {kSubMenu, kTerm},
};

}  // namespace

TEST_P(QuitUnderPopup, EndsPromptlyWithEveryLineStored) {
    BareXmppClient bob("bob", m_server->Domain(), "secret", "peer", "127.0.0.1", m_server->Port(),
                       m_server->CaFile());
    ASSERT_TRUE(bob.SignIn(kSlowWaitMs));
    constexpr int kLines = 40;
    std::set<std::string> sent;
    for (int i = 0; i < kLines; ++i) {
        const std::string body = "line before the pop-up " + std::to_string(i);
        bob.Send("<message type='chat' to='alice@" + m_server->Domain() + "'><body>" + body + "</body></message>");
        sent.insert(body);
    }
    ASSERT_TRUE(bob.Sync(kSlowWaitMs));

    ASSERT_TRUE(GetParam().popup.open(*this)) << GetParam().popup.name << " did not open\n" << m_client->Output();
    ASSERT_TRUE(GetParam().way.quit(Pid()));
    // Left open, the pop-up would hold the quit until the person closes it:
    // ending at all is the test.
    ASSERT_TRUE(m_client->Wait(kSlowWaitMs)) << "still running\n" << m_client->Output();
    EXPECT_EQ(m_client->ExitCode(), 0) << m_client->Output();

    std::set<std::string> missing = sent;
    for (const std::string& body : StoredBodies(m_home)) missing.erase(body);
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << kLines << " lines not stored";
}

INSTANTIATE_TEST_SUITE_P(Popups, QuitUnderPopup, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.popup.name) + "_" + info.param.way.name;
                         });

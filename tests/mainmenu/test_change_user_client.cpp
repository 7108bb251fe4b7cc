// The change of user in the real client: signed in over the session bus by
// talvixctl, "Change user" picked from the menu bar with the pointer and the
// question answered Yes; the client exits 0 and talvix-restart starts another
// one, with the same settings folder, on its login page.
#include <signal.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/dir.h>
#include <wx/filename.h>

#include "child_program.h"
#include "client_home.h"
#include "event_pump.h"
#include "prosody_server.h"

using talvix::test::ChildProgram;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;

namespace {

/// A client exits, another starts and shows its login page: several slow steps.
constexpr int kRestartWaitMs = 3 * kSlowWaitMs;
/// The default skin's main-window caption and the menu bar below it.
constexpr int kCaptionHeight = 34;
constexpr int kMenuBarHeight = 22;

/// Runs a program to its end: its exit code (-1 when it did not end) and output.
int RunProgram(std::vector<std::string> argv, std::string* output = nullptr, const std::string& input = {}) {
    ChildProgram run(std::move(argv), input);
    if (!run.Wait(kSlowWaitMs)) return -1;
    if (output) *output = run.Output();
    return run.ExitCode();
}

int Ctl(const std::vector<std::string>& arguments, std::string* output = nullptr, const std::string& input = {}) {
    std::vector<std::string> argv{TALVIXCTL_PROGRAM};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgram(argv, output, input);
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Living processes running `program` whose environment holds `home` as TALVIX_HOME.
std::vector<pid_t> ClientsOf(const std::string& program, const std::string& home) {
    std::vector<pid_t> found;
    wxDir proc("/proc");
    wxString name;
    for (bool more = proc.GetFirst(&name, wxEmptyString, wxDIR_DIRS); more; more = proc.GetNext(&name)) {
        long pid = 0;
        if (!name.ToLong(&pid) || pid <= 0) continue;
        const std::string base = "/proc/" + name.ToStdString();
        char exe[4096] = {};
        const ssize_t n = readlink((base + "/exe").c_str(), exe, sizeof exe - 1);
        if (n <= 0 || std::string(exe, static_cast<size_t>(n)) != program) continue;
        const std::string stat = ReadAll(base + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0) continue;
        const std::string environ = ReadAll(base + "/environ");
        if (environ.find(std::string("TALVIX_HOME=") + home + '\0') == std::string::npos) continue;
        found.push_back(static_cast<pid_t>(pid));
    }
    return found;
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

/// The largest visible window of `pid` titled "Talvix" (the main window).
std::optional<Geometry> MainWindowOf(pid_t pid) {
    std::string ids;
    if (RunProgram({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--name", "^Talvix$"}, &ids) != 0)
        return std::nullopt;
    std::optional<Geometry> best;
    std::istringstream lines(ids);
    for (std::string id; std::getline(lines, id);) {
        std::string shell;
        if (id.empty() || RunProgram({"xdotool", "getwindowgeometry", "--shell", id}, &shell) != 0) continue;
        Geometry g;
        std::istringstream values(shell);
        for (std::string line; std::getline(values, line);) {
            const size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const int v = std::atoi(line.c_str() + eq + 1);
            const std::string key = line.substr(0, eq);
            if (key == "X") g.x = v;
            if (key == "Y") g.y = v;
            if (key == "WIDTH") g.width = v;
            if (key == "HEIGHT") g.height = v;
        }
        if (!best || g.width * g.height > best->width * best->height) best = g;
    }
    return best;
}

class ChangeUserClient : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        talvix::test::ProsodyOptions options;
        options.users = {{"alice", "secret"}};
        options.fixtureJson = R"({"departments": [{"id": "d1", "name": "Head office", "parent": "", "order": "1"}],
            "users": {"alice@localhost": {"name": "Alice", "title": "Manager", "depart": "d1", "order": "1"}}})";
        m_server = std::make_unique<talvix::test::ProsodyServer>(options);
        ASSERT_TRUE(m_server->Start());

        ASSERT_TRUE(talvix::test::MakeClientHome("talvix-change-user", *m_server, &m_home));

        char resolved[4096] = {};
        ASSERT_NE(nullptr, realpath(TALVIX_PROGRAM, resolved));
        m_program = resolved;
    }
    void TearDown() override {
        // The restarted client is no child of ours: end it by pid.
        for (pid_t pid : ClientsOf(m_program, m_home)) kill(pid, SIGKILL);
        PumpUntil([&] { return ClientsOf(m_program, m_home).empty(); }, kSlowWaitMs);
        m_server.reset();
        unsetenv("TALVIX_HOME");
        unsetenv("XDG_RUNTIME_DIR");
        wxFileName::Rmdir(m_home, wxPATH_RMDIR_RECURSIVE);
    }

    /// Clicks at a point of the screen.
    static bool ClickAt(int x, int y) {
        return RunProgram({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}) == 0;
    }

    std::unique_ptr<talvix::test::ProsodyServer> m_server;
    std::string m_home;
    std::string m_program;
};

}  // namespace

TEST_F(ChangeUserClient, MenuEntryRestartsTheRealClientOnItsLoginPage) {
    auto client = std::make_unique<ChildProgram>(std::vector<std::string>{TALVIX_PROGRAM});
    const pid_t old = client->Pid();
    ASSERT_TRUE(PumpUntil([] { return Ctl({"IsLoggedIn"}) == 0; }, kSlowWaitMs)) << client->Output();
    std::string login;
    ASSERT_EQ(Ctl({"Login", "alice", "-", "0"}, &login, "secret"), 0) << login;
    ASSERT_NE(login.find("result=0"), std::string::npos) << login << m_server->Log();

    // The menu bar runs along the top of the main window's client area, below
    // the default skin's 34-pixel caption: its first title is "System", whose
    // first entry is "Change user".
    std::optional<Geometry> main;
    ASSERT_TRUE(PumpUntil([&] { return (main = MainWindowOf(old)) && main->width > 100; }, kSlowWaitMs));
    ASSERT_TRUE(ClickAt(main->x + 30, main->y + kCaptionHeight + kMenuBarHeight / 2));
    // The menu pops up with the keyboard grabbed: the first entry, then Yes
    // (by its mnemonic) in the question, which is not the default button.
    std::string question;
    ASSERT_TRUE(PumpUntil(
        [&] {
            RunProgram({"xdotool", "key", "Down", "Return"});
            return RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^Confirm:$"}, &question) == 0;
        },
        kSlowWaitMs))
        << client->Output();
    const std::string dialog = question.substr(0, question.find('\n'));
    ASSERT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", dialog}), 0);
    ASSERT_EQ(RunProgram({"xdotool", "key", "--window", dialog, "alt+y"}), 0);

    ASSERT_TRUE(client->Wait(kRestartWaitMs)) << client->Output();
    EXPECT_EQ(client->ExitCode(), 0) << client->Output();
    EXPECT_NE(ReadAll(m_home + "/restart.ini").find("command=" + std::to_string(old) + " "), std::string::npos)
        << ReadAll(m_home + "/restart.ini");

    // Another client with the same settings folder, answering on the bus, not signed in.
    std::vector<pid_t> next;
    std::string state;
    ASSERT_TRUE(PumpUntil(
        [&] {
            next = ClientsOf(m_program, m_home);
            return !next.empty() && Ctl({"IsLoggedIn"}, &state) == 0;
        },
        kRestartWaitMs));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NE(next.front(), old);
    EXPECT_NE(state.find("logged_in=0"), std::string::npos) << state;
}

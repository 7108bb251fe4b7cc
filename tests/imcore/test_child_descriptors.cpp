// The programs the real client starts (the web processes above all) hold
// none of its descriptors: signed in to a real prosody with a web page open,
// no descendant of the client has its session's TCP connection, nor any
// other socket, pipe or file the client has open (the web engine's own files
// included). A web page that took over its renderer would otherwise hold the
// signed-in session. And what the client and its engine write is the user's
// alone.
#include <dirent.h>
#include <linux/kcmp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/settings.h>

#include "child_program.h"
#include "client_home.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "wait_limits.h"

using talvix::test::ChildProgram;
using talvix::test::kSlowWaitMs;
using talvix::test::PumpUntil;

namespace {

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

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<pid_t> AllProcesses() {
    std::vector<pid_t> pids;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (pid > 0 && end && *end == '\0') pids.push_back(static_cast<pid_t>(pid));
        }
        closedir(proc);
    }
    return pids;
}

pid_t ParentOf(pid_t pid) {
    const std::string stat = ReadAll("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(stat.substr(close + 2));
    std::string state;
    pid_t parent = -1;
    rest >> state >> parent;
    return parent;
}

/// Every living process below `root`, with its program's name.
std::map<pid_t, std::string> DescendantsOf(pid_t root) {
    std::map<pid_t, pid_t> parents;
    for (pid_t pid : AllProcesses()) parents[pid] = ParentOf(pid);
    std::map<pid_t, std::string> found;
    for (const auto& [pid, parent] : parents) {
        for (pid_t up = parent; up > 1; up = parents.count(up) ? parents[up] : -1) {
            if (up == root) {
                std::string name = ReadAll("/proc/" + std::to_string(pid) + "/comm");
                if (!name.empty() && name.back() == '\n') name.pop_back();
                found[pid] = name;
                break;
            }
        }
    }
    return found;
}

/// What each open descriptor of `pid` points to ("socket:[123]", a path...), by number.
std::map<int, std::string> DescriptorsOf(pid_t pid) {
    std::map<int, std::string> targets;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    if (DIR* fds = opendir(folder.c_str())) {
        while (dirent* entry = readdir(fds)) {
            if (entry->d_name[0] == '.') continue;
            char target[4096] = {};
            const ssize_t n = readlink((folder + "/" + entry->d_name).c_str(), target, sizeof target - 1);
            if (n > 0) targets[std::atoi(entry->d_name)] = std::string(target, static_cast<size_t>(n));
        }
        closedir(fds);
    }
    return targets;
}

/// Whether descriptor `fd` of `pid` and `otherFd` of `other` are one open
/// file (one was inherited from the other); nullopt when the kernel cannot say.
std::optional<bool> SameOpenFile(pid_t pid, int fd, pid_t other, int otherFd) {
    const long same = syscall(SYS_kcmp, pid, other, KCMP_FILE, fd, otherFd);
    if (same < 0) return std::nullopt;
    return same == 0;
}

/// Whether `pid` holds a descriptor of the web engine's memory monitor.
bool HoldsMemoryMonitorFiles(pid_t pid) {
    for (const auto& [fd, target] : DescriptorsOf(pid))
        if (target == "/proc/meminfo") return true;
    return false;
}

/// Every file, folder and socket below `folder` whose mode lets others
/// than its owner in, with its mode.
std::vector<std::string> OpenToOthers(const std::string& folder) {
    std::vector<std::string> found;
    DIR* listing = opendir(folder.c_str());
    if (!listing) return found;
    while (dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode)) continue;
        if (st.st_mode & 077) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
            found.push_back(path + " " + mode);
        }
        if (S_ISDIR(st.st_mode))
            for (std::string& more : OpenToOthers(path)) found.push_back(std::move(more));
    }
    closedir(listing);
    return found;
}

/// The socket inodes of the TCP connections to `port` (the client's side of them).
std::set<std::string> ConnectionsTo(int port) {
    std::set<std::string> sockets;
    char remote[8];
    std::snprintf(remote, sizeof remote, ":%04X", port);
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::istringstream lines(ReadAll(table));
        std::string line;
        std::getline(lines, line);  // the heading
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            std::string slot, local, peer, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> peer >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            if (peer.size() > 5 && peer.compare(peer.size() - 5, 5, remote) == 0)
                sockets.insert("socket:[" + inode + "]");
        }
    }
    return sockets;
}

/// Whether a descriptor's target is one a child may share with the client
/// without being handed it: the terminal or a device, and what is no file
/// of the client's own making.
bool SharedByNature(const std::string& target) {
    return target.rfind("/dev/", 0) == 0 || target.rfind("anon_inode:", 0) == 0 || target.rfind("/memfd:", 0) == 0;
}

/// The kernel's random devices, which every process may read.
bool IsRandomDevice(const std::string& target) { return target == "/dev/urandom" || target == "/dev/random"; }

/// The default skin's main-window caption and the menu bar below it.
constexpr int kCaptionHeight = 34;
constexpr int kMenuBarHeight = 22;

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

/// The largest shown window of `pid` titled "Talvix" (the main window).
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

/// Where the last title of the main menu bar ("Help") sits across a bar
/// `width` wide: the bar lays its titles out in the default font, 8 pixels
/// either side, closer when they would not fit.
int HelpTitleCentre(int width) {
    const char* const titles[] = {"System", "Contacts", "Operations", "Tools", "Help"};
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    std::vector<int> extents;
    int total = 0;
    for (const char* title : titles) {
        extents.push_back(dc.GetTextExtent(title).x);
        total += extents.back();
    }
    const int n = static_cast<int>(extents.size());
    int pad = 8;
    if (total + 2 * pad * n > width) pad = std::max(2, (width - total) / (2 * n));
    int x = 0;
    for (int i = 0; i + 1 < n; ++i) x += extents[static_cast<size_t>(i)] + 2 * pad;
    return x + (extents.back() + 2 * pad) / 2;
}

/// Opens the help, a web page, from the main window's menu bar.
bool OpenWebPage(pid_t client) {
    std::optional<Geometry> main;
    if (!PumpUntil([&] { return (main = MainWindowOf(client)) && main->width > 100; }, kSlowWaitMs)) return false;
    const int x = main->x + HelpTitleCentre(main->width), y = main->y + kCaptionHeight + kMenuBarHeight / 2;
    if (RunProgram({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"}) != 0)
        return false;
    // The menu has the keyboard: its first entry, "Help".
    return RunProgram({"xdotool", "key", "Down", "Return"}) == 0;
}

class ChildDescriptors : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run under dbus-run-session";
        talvix::test::ProsodyOptions options;
        options.users = {{"alice", "secret"}};
        m_server = std::make_unique<talvix::test::ProsodyServer>(options);
        ASSERT_TRUE(m_server->Start()) << m_server->Error();

        ASSERT_TRUE(talvix::test::MakeClientHome("talvix-child-fds", *m_server, &m_home));
        // The web engine's cache and storage land in the same folder.
        for (const char* name : {"XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* before = std::getenv(name);
            m_saved.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            setenv(name, (m_home + "/" + name).c_str(), 1);
        }
    }
    void TearDown() override {
        m_client.reset();
        m_server.reset();
        unsetenv("TALVIX_HOME");
        unsetenv("XDG_RUNTIME_DIR");
        for (const auto& [name, value] : m_saved) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        wxFileName::Rmdir(m_home, wxPATH_RMDIR_RECURSIVE);
    }

    std::unique_ptr<talvix::test::ProsodyServer> m_server;
    std::string m_home;
    std::unique_ptr<ChildProgram> m_client;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;

    /// Starts the client and signs alice in with it.
    void SignIn() {
        m_client = std::make_unique<ChildProgram>(std::vector<std::string>{TALVIX_PROGRAM});
        ASSERT_TRUE(PumpUntil([] { return Ctl({"IsLoggedIn"}) == 0; }, kSlowWaitMs)) << m_client->Output();
        std::string answer;
        ASSERT_EQ(Ctl({"Login", "alice", "-", "0"}, &answer, "secret"), 0) << answer;
        ASSERT_NE(answer.find("result=0"), std::string::npos) << answer << m_server->Log();
    }
    /// Opens the help page and waits until a web process shows it; the
    /// client's descendants then.
    std::map<pid_t, std::string> OpenHelpPage() {
        const pid_t client = m_client->Pid();
        std::map<pid_t, std::string> children;
        EXPECT_TRUE(OpenWebPage(client));
        EXPECT_TRUE(PumpUntil(
            [&] {
                children = DescendantsOf(client);
                for (const auto& [pid, name] : children)
                    if (name.rfind("WebKitWebProces", 0) == 0) return true;
                return false;
            },
            kSlowWaitMs))
            << m_client->Output();
        return children;
    }
};

}  // namespace

// How long a descriptor handed on to a starting process may stay the client's too.
constexpr int kHandOverWaitMs = 3000;

TEST_F(ChildDescriptors, NoDescendantHoldsTheSessionOrAnyDescriptorOfTheClient) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    const pid_t client = m_client->Pid();

    // The session's connection, as the client holds it.
    std::set<std::string> session;
    ASSERT_TRUE(PumpUntil(
        [&] {
            session.clear();
            const std::set<std::string> toServer = ConnectionsTo(m_server->Port());
            for (const auto& [fd, target] : DescriptorsOf(client))
                if (toServer.count(target)) session.insert(target);
            return !session.empty();
        },
        kSlowWaitMs));
    // The web engine opens its memory monitor's files some seconds after its
    // first view (the login page's); the page opens after that, as a user's
    // Help would. An engine that has no such monitor never opens them.
    const bool monitorOpen = PumpUntil([&] { return HoldsMemoryMonitorFiles(client); }, 20000);
    RecordProperty("engine_memory_monitor_open", monitorOpen ? 1 : 0);

    const std::map<pid_t, std::string> children = OpenHelpPage();
    ASSERT_FALSE(HasFailure());

    // What the client got from this test when it started is not of its making.
    std::set<std::string> inherited;
    for (const auto& [fd, target] : DescriptorsOf(getpid())) inherited.insert(target);
    const std::map<int, std::string> clientFds = DescriptorsOf(client);
    for (const auto& [pid, name] : children) {
        for (const auto& [fd, target] : DescriptorsOf(pid)) {
            if (fd <= 2) continue;  // the standard streams are handed on on purpose
            EXPECT_FALSE(session.count(target)) << name << " (" << pid << ") holds the session's connection as fd "
                                                << fd;
            // One open file with any of the client's: inherited, whatever it is.
            for (const auto& [clientFd, clientTarget] : clientFds) {
                if (clientFd <= 2 || clientTarget != target || inherited.count(target)) continue;
                // The engine's and GLib's random sources open the kernel's random device
                // without close-on-exec on threads of their own; a start that falls in
                // that moment hands it on. It gives a child nothing it cannot open itself.
                if (IsRandomDevice(target)) continue;
                // A descriptor handed on by name to a process starting right now is
                // the client's until the start returns, and closed by it then.
                bool shared = false;
                PumpUntil(
                    [&] {
                        shared = SameOpenFile(pid, fd, client, clientFd).value_or(!SharedByNature(target));
                        return !shared;
                    },
                    kHandOverWaitMs);
                EXPECT_FALSE(shared)
                    << name << " (" << pid << ") holds the client's fd " << clientFd << " (" << target << ") as fd "
                    << fd;
            }
        }
    }
}

TEST_F(ChildDescriptors, WhatTheClientAndItsEngineWriteIsTheUsersAlone) {
    ASSERT_NO_FATAL_FAILURE(SignIn());
    OpenHelpPage();
    ASSERT_FALSE(HasFailure());
    // The user's folder and the engine's storage are made by now; the
    // update times of the organisation once its first answer is in.
    const std::string user = m_home + "/users";
    ASSERT_TRUE(PumpUntil([&] { return wxDirExists(user); }, kSlowWaitMs));
    m_client->Stop(kSlowWaitMs);
    const std::vector<std::string> open = OpenToOthers(m_home);
    EXPECT_TRUE(open.empty()) << [&] {
        std::string all;
        for (const std::string& path : open) all += path + "\n";
        return all;
    }();
}

// The demo user's choices outlast the demo: the real client started twice by
// scripts/run (with its real demo server) shows the start-up tip the first
// time; its user clears "Show tips at startup", closes the tip and quits; the
// second start then runs through start-up without the tip. And scripts/run
// for a user whose demo client runs says so, brings that client's window
// forward and ends well, whatever processes the client has started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <dirent.h>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "AutomationInterfaceXml.h"
#include "HResult.h"
#include "bus_client.h"
#include "child_program.h"
#include "event_pump.h"
#include "openbox_session.h"
#include "wait_limits.h"

using talvix::test::BusClient;
using talvix::test::ChildProgram;
using talvix::test::ClientBusNameHasOwner;
using talvix::test::OpenboxSession;
using talvix::test::PumpUntil;

namespace {

constexpr char kTipTitle[] = "Tip of the Day";

bool TipVisible() { return OpenboxSession::Run({"xdotool", "search", "--onlyvisible", "--name", kTipTitle}); }

/// True once the client serves a call, i.e. its start-up (and any tip) is over.
bool StartUpOver(BusClient& caller, const std::string& path) {
    GVariant* reply = caller.Call(path, talvix::automation::kClientInterface, "IsLoggedIn", nullptr);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

/// A checkout holding scripts/run whose build is this build's client and
/// demo profile program; removed with the object.
class DemoCheckout {
public:
    DemoCheckout() {
        char pattern[] = "/tmp/talvix-demo-tip-XXXXXX";
        if (!mkdtemp(pattern)) return;
        m_root = pattern;
        // As root the demo server runs as the prosody user, which must not enter here.
        chmod(pattern, 0700);
        const std::string checkout = m_root + "/checkout";
        wxFileName::Mkdir(checkout + "/scripts", 0700, wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(m_root + "/build/bin", 0700, wxPATH_MKDIR_FULL);
        wxFileName::Mkdir(m_root + "/build/tools", 0700, wxPATH_MKDIR_FULL);
        m_ready = wxCopyFile(TALVIX_SOURCE_DIR "/scripts/run", checkout + "/scripts/run") &&
                  chmod((checkout + "/scripts/run").c_str(), 0755) == 0 &&
                  symlink(TALVIX_SOURCE_DIR "/server", (checkout + "/server").c_str()) == 0 &&
                  symlink(TALVIX_PROGRAM, (m_root + "/build/bin/talvix").c_str()) == 0 &&
                  symlink(TALVIX_DEMO_PROFILE, (m_root + "/build/tools/talvix-demo-profile").c_str()) == 0;
        setenv("TALVIX_RUN_NO_SETUP", "1", 1);
        setenv("TALVIX_RUN_NO_BUILD", "1", 1);
        setenv("TALVIX_BUILD_DIR", (m_root + "/build").c_str(), 1);
    }
    ~DemoCheckout() {
        if (!m_root.empty()) wxFileName::Rmdir(m_root, wxPATH_RMDIR_RECURSIVE);
    }
    DemoCheckout(const DemoCheckout&) = delete;
    DemoCheckout& operator=(const DemoCheckout&) = delete;

    bool Ready() const { return m_ready; }
    std::string Run() const { return m_root + "/checkout/scripts/run"; }

private:
    std::string m_root;
    bool m_ready = false;
};

/// What `argv` prints, once it has ended; empty when it did not end in time.
std::string OutputOf(const std::vector<std::string>& argv) {
    ChildProgram run(argv);
    return run.Wait(talvix::test::kSlowWaitMs) ? run.Output() : std::string();
}

/// The processes whose environment holds `variable` (as "NAME=value").
std::vector<pid_t> ProcessesWith(const std::string& variable) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (const dirent* entry = readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
        if (pid <= 0) continue;
        std::ifstream environ(std::string("/proc/") + entry->d_name + "/environ", std::ios::binary);
        std::string line;
        while (std::getline(environ, line, '\0'))
            if (line == variable) found.push_back(pid);
    }
    closedir(proc);
    return found;
}

/// The client's main window ("Talvix") as xdotool finds it shown, or empty.
std::string ShownMainWindow(pid_t client) {
    std::istringstream ids(
        OutputOf({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(client), "--name", "^Talvix$"}));
    std::string id;
    ids >> id;
    return id;
}

}  // namespace

TEST(FirstUseDemo, ARunForAUserWhoseClientRunsSaysSoAndBringsItForward) {
    setenv("TALVIX_NO_STARTUP_TIP", "1", 1);
    DemoCheckout checkout;
    ASSERT_TRUE(checkout.Ready());
    OpenboxSession windowManager;
    ASSERT_TRUE(windowManager.Ready());
    BusClient caller;
    ASSERT_TRUE(caller.Connected()) << "run under dbus-run-session";
    char state[] = "/tmp/talvix-demo-state-XXXXXX";
    const int stateFd = mkstemp(state);
    ASSERT_GE(stateFd, 0);
    close(stateFd);
    setenv("TALVIX_RUN_STATE", state, 1);
    ChildProgram demo({"bash", checkout.Run()});
    unsetenv("TALVIX_RUN_STATE");
    ASSERT_TRUE(PumpUntil([] { return ClientBusNameHasOwner(); })) << demo.Output();
    std::string path;
    ASSERT_EQ(caller.CreateInstance(&path), comlite::S_OK);
    ASSERT_TRUE(PumpUntil([&] { return StartUpOver(caller, path); })) << demo.Output();
    std::string dir;
    std::ifstream(state) >> dir;
    unlink(state);
    ASSERT_FALSE(dir.empty());
    pid_t client = 0;
    std::ifstream(dir + "/client.pid") >> client;
    ASSERT_GT(client, 0);
    // Signed in (the demo's password), the client has started processes of
    // its own (the web engine's): they carry the demo's variables too, and
    // the run must still find the client among them.
    std::string error;
    GVariant* reply = caller.Call(path, talvix::automation::kClientInterface, "Login",
                                  g_variant_new("(@(bs)@(bs)i)", g_variant_new("(bs)", TRUE, "alice"),
                                                g_variant_new("(bs)", TRUE, "demo"), 0),
                                  &error);
    ASSERT_NE(reply, nullptr) << error;
    g_variant_unref(reply);
    EXPECT_TRUE(PumpUntil([&] { return ProcessesWith("TALVIX_DEMO_DIR=" + dir).size() > 1; }))
        << "the client started no other process; the case is not shown";
    std::string window;
    ASSERT_TRUE(PumpUntil([&] { return !(window = ShownMainWindow(client)).empty(); })) << demo.Output();
    ASSERT_TRUE(OpenboxSession::Run({"xdotool", "windowminimize", "--sync", window}));
    ASSERT_TRUE(ShownMainWindow(client).empty());

    ChildProgram again({"bash", checkout.Run()});
    ASSERT_TRUE(again.Wait(talvix::test::kSlowWaitMs)) << "a second client runs: " << again.Output();
    EXPECT_EQ(again.ExitCode(), 0) << again.Output();
    EXPECT_NE(again.Output().find("alice's client of this demo already runs (process " + std::to_string(client) + ")"),
              std::string::npos)
        << again.Output();
    EXPECT_TRUE(PumpUntil([&] {
        return ShownMainWindow(client) == window && OutputOf({"xdotool", "getactivewindow"}).find(window) == 0;
    })) << "the running client's window did not come forward";

    long result = -1;
    EXPECT_EQ(caller.Quit(path, 1, &result), comlite::S_OK);
    EXPECT_TRUE(demo.Wait(talvix::test::kSlowWaitMs)) << demo.Output();
}

TEST(FirstUseDemo, AClearedStartUpTipBoxOutlastsTheDemo) {
    // A person's start: the tip is on for a new user.
    unsetenv("TALVIX_NO_STARTUP_TIP");
    DemoCheckout checkout;
    ASSERT_TRUE(checkout.Ready());
    OpenboxSession windowManager;
    ASSERT_TRUE(windowManager.Ready());
    BusClient caller;
    ASSERT_TRUE(caller.Connected()) << "run under dbus-run-session";

    {
        ChildProgram demo({"bash", checkout.Run()});
        ASSERT_TRUE(PumpUntil([] { return ClientBusNameHasOwner(); })) << demo.Output();
        std::string path;
        ASSERT_EQ(caller.CreateInstance(&path), comlite::S_OK);
        ASSERT_TRUE(PumpUntil([] { return TipVisible(); })) << demo.Output();
        // The box's shortcut, then the close box, as its user would.
        OpenboxSession::Run({"xdotool", "search", "--onlyvisible", "--name", kTipTitle, "windowactivate", "--sync"});
        ASSERT_TRUE(OpenboxSession::Run({"xdotool", "key", "--clearmodifiers", "alt+s"}));
        ASSERT_TRUE(OpenboxSession::Run({"wmctrl", "-c", kTipTitle}));
        ASSERT_TRUE(PumpUntil([&] { return StartUpOver(caller, path); })) << demo.Output();
        long result = -1;
        EXPECT_EQ(caller.Quit(path, 1, &result), comlite::S_OK);
        ASSERT_TRUE(demo.Wait(talvix::test::kSlowWaitMs)) << demo.Output();
    }

    ChildProgram demo({"bash", checkout.Run()});
    ASSERT_TRUE(PumpUntil([] { return ClientBusNameHasOwner(); })) << demo.Output();
    std::string path;
    ASSERT_EQ(caller.CreateInstance(&path), comlite::S_OK);
    // A start-up tip would hold start-up until closed: whichever comes first decides.
    ASSERT_TRUE(PumpUntil([&] { return TipVisible() || StartUpOver(caller, path); })) << demo.Output();
    EXPECT_FALSE(TipVisible()) << "the tip showed again although its box was cleared";
    if (TipVisible()) OpenboxSession::Run({"wmctrl", "-c", kTipTitle});
    EXPECT_TRUE(PumpUntil([&] { return StartUpOver(caller, path); })) << demo.Output();
    long result = -1;
    EXPECT_EQ(caller.Quit(path, 1, &result), comlite::S_OK);
    EXPECT_TRUE(demo.Wait(talvix::test::kSlowWaitMs)) << demo.Output();
}

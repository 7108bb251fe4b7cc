// Without a session bus the hand-off command and the client's bridge stay
// idle: neither may autolaunch a bus daemon that would outlive them.
#include "ExploreMenuCenter.h"
#include "sendto_fixture.h"

#include <gtest/gtest.h>

#include <gio/gio.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

/// Programs named like the bus's launchers, first on PATH: each start is
/// written down, and they start nothing.
class LauncherTrap {
public:
    explicit LauncherTrap(const std::string& root) : m_folder(root + "/trap"), m_log(root + "/launched") {
        fs::create_directories(m_folder);
        for (const char* name : {"dbus-launch", "dbus-daemon", "dbus-run-session", "dbus-broker-launch"}) {
            const std::string path = m_folder + "/" + name;
            PhoneTempHome::WriteFile(path, "#!/bin/sh\necho \"$0 $*\" >> '" + m_log + "'\nexit 1\n");
            chmod(path.c_str(), 0700);
        }
    }
    std::string Path() const { return m_folder + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"); }
    std::string Launched() const { return fs::exists(m_log) ? PhoneTempHome::ReadFile(m_log) : std::string(); }

private:
    std::string m_folder, m_log;
};

TEST(SendToWithoutBus, NeitherTheCommandNorTheBridgeStartsABusDaemon)
{
    SendToHome home;
    LauncherTrap trap(home.Root());
    const std::string runtime = home.Root() + "/run";  // holds no "bus" socket
    fs::create_directories(runtime);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("PATH", trap.Path().c_str(), 1);
    if (!std::getenv("DISPLAY"))
        setenv("DISPLAY", ":0", 1);  // GLib autolaunches only with a display

    // The trap works: GLib's own search for the bus reaches a launcher.
    GError* error = nullptr;
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    g_free(address);
    g_clear_error(&error);
    // (GLib autolaunches only on a machine with an id.)
    if (fs::exists("/etc/machine-id") || fs::exists("/var/lib/dbus/machine-id"))
        ASSERT_NE(trap.Launched().find("dbus-launch"), std::string::npos) << "the trap was not reached";
    fs::remove(home.Root() + "/launched");

    const std::string file = home.Root() + "/report.txt";
    PhoneTempHome::WriteFile(file, "payload");
    const ProgramResult sent = RunProgram({TALVIX_SENDTO_PROGRAM, file});
    EXPECT_EQ(sent.exitCode, 0) << sent.err;
    EXPECT_EQ(StoredPath(), file);  // the values stay for a client to come

    ExploreMenuCenter* bridge = ExploreMenuCenter::GetInstance();
    EXPECT_FALSE(bridge->IsLoadDll());  // idle: no bus to own a name on
    bridge->Stop();
    EXPECT_EQ(trap.Launched(), "");
}

}  // namespace

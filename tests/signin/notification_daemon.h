#pragma once
// python3-dbusmock's notification daemon on the test's session bus.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gio/gio.h>

namespace talvix::test {

/// Starts the mock notification daemon on the session bus, which logs every
/// Notify call it answers. The test program runs on a bus of its own
/// (dbus-run-session), where nothing else owns the notification service.
class MockNotificationDaemon {
public:
    /// `capabilities` (space-separated, e.g. "body actions") replaces the template's.
    explicit MockNotificationDaemon(const std::string& capabilities = std::string()) {
        char dir[] = "/tmp/talvix-notify-XXXXXX";
        const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
        if (!address || !mkdtemp(dir)) return;
        m_dir = dir;
        m_log = m_dir + "/notify.log";
        const std::string parameters = "{\"capabilities\": \"" + capabilities + "\"}";  // made before the fork
        m_mock = fork();
        if (m_mock == 0) {
            if (capabilities.empty())
                execl("/usr/bin/python3", "python3", "-m", "dbusmock", "--session", "-t", "notification_daemon", "-l",
                      m_log.c_str(), static_cast<char*>(nullptr));
            else
                execl("/usr/bin/python3", "python3", "-m", "dbusmock", "--session", "-t", "notification_daemon", "-l",
                      m_log.c_str(), "-p", parameters.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        m_running = WaitForName(address);
    }
    ~MockNotificationDaemon() {
        if (m_mock > 0) {
            kill(m_mock, SIGTERM);
            waitpid(m_mock, nullptr, 0);
        }
        if (!m_dir.empty()) {
            unlink(m_log.c_str());
            rmdir(m_dir.c_str());
        }
    }
    MockNotificationDaemon(const MockNotificationDaemon&) = delete;
    MockNotificationDaemon& operator=(const MockNotificationDaemon&) = delete;

    bool IsRunning() const { return m_running; }
    /// The daemon's log so far: one line per call, with its arguments.
    std::string Log() const {
        std::ifstream in(m_log);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

    /// The id the daemon gave the first notification whose log line holds
    /// `text` (its ids count the calls from 1); 0 when none does.
    unsigned IdOf(const std::string& text) const {
        std::istringstream lines(Log());
        std::string line;
        unsigned calls = 0;
        while (std::getline(lines, line)) {
            if (line.find(" Notify ") == std::string::npos) continue;
            ++calls;
            if (line.find(text) != std::string::npos) return calls;
        }
        return 0;
    }

    /// Has the daemon send the signal of a user pressing the button `key` of notification `id`.
    bool InvokeAction(unsigned id, const std::string& key) const {
        const char* address = getenv("DBUS_SESSION_BUS_ADDRESS");
        GDBusConnection* bus = address ? Connect(address) : nullptr;
        if (!bus) return false;
        GVariantBuilder args;
        g_variant_builder_init(&args, G_VARIANT_TYPE("av"));
        g_variant_builder_add(&args, "v", g_variant_new_uint32(id));
        g_variant_builder_add(&args, "v", g_variant_new_string(key.c_str()));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications", "org.freedesktop.DBus.Mock",
            "EmitSignal",
            g_variant_new("(sssav)", "org.freedesktop.Notifications", "ActionInvoked", "us", &args), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        const bool sent = reply != nullptr;
        if (reply) g_variant_unref(reply);
        if (error) g_error_free(error);
        g_object_unref(bus);
        return sent;
    }

private:
    static GDBusConnection* Connect(const std::string& address) {
        return g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    }
    /// Waits (a private connection, so the process's shared one is left alone) until the daemon owns its name.
    static bool WaitForName(const std::string& address) {
        GDBusConnection* bus = Connect(address);
        if (!bus) return false;
        bool owned = false;
        for (int i = 0; i < 300 && !owned; ++i) {
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                g_variant_new("(s)", "org.freedesktop.Notifications"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE,
                1000, nullptr, nullptr);
            if (reply) {
                gboolean has = FALSE;
                g_variant_get(reply, "(b)", &has);
                g_variant_unref(reply);
                owned = has;
            }
            if (!owned) usleep(50000);
        }
        g_object_unref(bus);
        return owned;
    }

    std::string m_dir;
    std::string m_log;
    pid_t m_mock = -1;
    bool m_running = false;
};

}  // namespace talvix::test

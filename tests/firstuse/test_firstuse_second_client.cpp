// A second client started beside the first, as a person who starts the
// program twice on one desktop (one session bus, openbox, two settings
// folders): the second greets nobody with a box, says in its output that
// the first holds the file-manager hand-off, and opens its main window
// clear of the first one's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gio/gio.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>

#include "AutomationInterfaceXml.h"
#include "HandOff.h"
#include "child_program.h"
#include "client_windows_x11.h"
#include "event_pump.h"
#include "openbox_session.h"
#include "wait_limits.h"

using talvix::test::ChildProgram;
using talvix::test::ClientWindow;
using talvix::test::ClientWindowsX11;
using talvix::test::kSlowWaitMs;
using talvix::test::OpenboxSession;
using talvix::test::PumpUntil;

namespace {

/// What the second client says of the names the first one holds, in its output.
const char* const kNamesTaken[] = {
    "Send to Talvix is off: another program owns the hand-off name.",
    "Automation: another client owns org.talvix.Client; this one runs without it.",
};
/// One bus call's limit: the client answers from its event loop.
constexpr int kCallMs = 5000;

/// A private folder, removed with the object.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/talvix-second-client-XXXXXX";
        if (mkdtemp(pattern)) m_path = pattern;
    }
    ~TempFolder() {
        if (!m_path.empty()) wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

/// The real client with `home` as its settings folder.
std::unique_ptr<ChildProgram> StartClient(const TempFolder& home) {
    setenv("TALVIX_HOME", home.Path().c_str(), 1);
    return std::make_unique<ChildProgram>(std::vector<std::string>{TALVIX_PROGRAM});
}

/// The main window of `pid`: its largest shown window titled "Talvix".
std::optional<ClientWindow> MainWindowOf(ClientWindowsX11& screen, pid_t pid) {
    std::optional<ClientWindow> main;
    for (const ClientWindow& w : screen.ShownWindowsOf(pid)) {
        if (w.title != "Talvix") continue;
        if (!main || w.frame.width * w.frame.height > main->frame.width * main->frame.height) main = w;
    }
    return main;
}

/// The test's own connection to the session bus.
class SessionBus {
public:
    SessionBus() : m_connection(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {}
    ~SessionBus() {
        if (m_connection) g_object_unref(m_connection);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    bool Connected() const { return m_connection != nullptr; }

    /// A call that waits at most kCallMs; null when it failed. The caller unrefs.
    GVariant* Call(const std::string& destination, const std::string& path, const char* interface,
                   const char* method, GVariant* arguments, const GVariantType* replyType) {
        return g_dbus_connection_call_sync(m_connection, destination.c_str(), path.c_str(), interface, method,
                                           arguments, replyType, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallMs, nullptr,
                                           nullptr);
    }
    GVariant* CallBus(const char* method, GVariant* arguments, const GVariantType* replyType) {
        return Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, arguments,
                    replyType);
    }

    bool HasOwner(const char* name) {
        GVariant* reply = CallBus("NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"));
        if (!reply) return false;
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        return owned;
    }

    /// The unique names of the connections process `pid` holds.
    std::vector<std::string> NamesOf(pid_t pid) {
        std::vector<std::string> names;
        GVariant* reply = CallBus("ListNames", nullptr, G_VARIANT_TYPE("(as)"));
        if (!reply) return names;
        GVariantIter* iter = nullptr;
        const gchar* name = nullptr;
        g_variant_get(reply, "(as)", &iter);
        while (g_variant_iter_next(iter, "&s", &name)) {
            if (name[0] != ':') continue;
            GVariant* owner = CallBus("GetConnectionUnixProcessID", g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"));
            if (!owner) continue;
            guint32 ownerPid = 0;
            g_variant_get(owner, "(u)", &ownerPid);
            g_variant_unref(owner);
            if (ownerPid == static_cast<guint32>(pid)) names.emplace_back(name);
        }
        g_variant_iter_free(iter);
        g_variant_unref(reply);
        return names;
    }

private:
    GDBusConnection* m_connection = nullptr;
};

/// A client's automation server reached on its own connection, as a second
/// client owns no well-known name: each answer is given from its event loop.
class ClientLoop {
public:
    ClientLoop(SessionBus& bus, pid_t pid) : m_bus(bus), m_pid(pid) {}

    /// True once the client serves a call on an object, i.e. its start-up is over.
    bool StartUpOver() {
        if (m_object.empty()) Find();
        return !m_object.empty() && Answers();
    }
    /// One round through the client's event loop.
    bool Answers() {
        GVariant* reply = m_bus.Call(m_name, m_object, talvix::automation::kClientInterface, "IsLoggedIn", nullptr,
                                     nullptr);
        if (!reply) return false;
        g_variant_unref(reply);
        return true;
    }

private:
    void Find() {
        for (const std::string& name : m_bus.NamesOf(m_pid)) {
            GVariant* reply = m_bus.Call(name, talvix::automation::kRootPath, talvix::automation::kFactoryInterface,
                                         "CreateInstance", nullptr, G_VARIANT_TYPE("(io)"));
            if (!reply) continue;
            gint32 hr = -1;
            const gchar* object = nullptr;
            g_variant_get(reply, "(i&o)", &hr, &object);
            if (hr == 0) {
                m_name = name;
                m_object = object;
            }
            g_variant_unref(reply);
            if (!m_object.empty()) return;
        }
    }

    SessionBus& m_bus;
    pid_t m_pid;
    std::string m_name;
    std::string m_object;
};

std::string Describe(const std::vector<ClientWindow>& windows) {
    std::string text;
    for (const ClientWindow& w : windows)
        text += "\n  \"" + w.title + "\" " + w.frame.Describe() + (w.box ? " (box)" : "");
    return text;
}

/// Where the person left the first client's main window before starting the second.
struct FirstWindowPlace {
    const char* name;
    bool firstOverTheMiddle;
};

class FirstUseSecondClient : public ::testing::TestWithParam<FirstWindowPlace> {};

}  // namespace

TEST_P(FirstUseSecondClient, OpensClearOfTheFirstWithoutABox) {
    OpenboxSession windowManager;
    ASSERT_TRUE(windowManager.Ready());
    ClientWindowsX11 screen;
    ASSERT_TRUE(screen.Open());
    SessionBus bus;
    ASSERT_TRUE(bus.Connected()) << "run under dbus-run-session";
    // One person's session: one runtime folder, a settings folder per client.
    TempFolder runtime, firstHome, secondHome;
    ASSERT_FALSE(runtime.Path().empty() || firstHome.Path().empty() || secondHome.Path().empty());
    setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
    // The file-manager actions the hand-off's owner installs.
    setenv("XDG_DATA_HOME", (runtime.Path() + "/data").c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);

    const auto first = StartClient(firstHome);
    ClientLoop firstLoop(bus, first->Pid());
    ASSERT_TRUE(PumpUntil([&] { return firstLoop.StartUpOver(); })) << first->Output();
    std::optional<ClientWindow> firstMain;
    ASSERT_TRUE(PumpUntil([&] {
        return bus.HasOwner(talvix::shellverb::kHandOffBusName) && (firstMain = MainWindowOf(screen, first->Pid()));
    })) << first->Output();
    if (GetParam().firstOverTheMiddle) {
        // Its left side just right of the middle: the middle is taken, and
        // the room on its right is narrower than a main window.
        const int x = wxGetDisplaySize().x / 2 + firstMain->frame.width / 4;
        ASSERT_TRUE(OpenboxSession::Run({"xdotool", "windowmove", "--sync", std::to_string(firstMain->id),
                                         std::to_string(x), std::to_string(firstMain->frame.y)}));
        ASSERT_TRUE(PumpUntil([&] {
            return (firstMain = MainWindowOf(screen, first->Pid())) && std::abs(firstMain->frame.x - x) < 32;
        })) << (firstMain ? firstMain->frame.Describe() : "no main window");
    }

    const auto second = StartClient(secondHome);
    ClientLoop secondLoop(bus, second->Pid());
    ASSERT_TRUE(PumpUntil([&] { return secondLoop.StartUpOver(); })) << second->Output();
    // A box that start-up left to the loop's first idle turn is on the
    // screen after two more turns, and taken in by the window manager once
    // it has answered a request sent after them.
    ASSERT_TRUE(secondLoop.Answers() && secondLoop.Answers()) << second->Output();
    ASSERT_TRUE(screen.SyncWithWindowManager(kSlowWaitMs));

    const std::vector<ClientWindow> windows = screen.ShownWindowsOf(second->Pid());
    for (const ClientWindow& w : windows) EXPECT_FALSE(w.box) << "the second client shows a box:" << Describe(windows);
    for (const char* line : kNamesTaken) EXPECT_NE(second->Output().find(line), std::string::npos) << second->Output();

    firstMain = MainWindowOf(screen, first->Pid());
    const std::optional<ClientWindow> secondMain = MainWindowOf(screen, second->Pid());
    ASSERT_TRUE(firstMain && secondMain) << Describe(screen.ShownWindowsOf(first->Pid())) << Describe(windows);
    EXPECT_FALSE(firstMain->frame.Overlaps(secondMain->frame))
        << "first " << firstMain->frame.Describe() << ", second " << secondMain->frame.Describe();

    EXPECT_TRUE(second->Stop(kSlowWaitMs)) << second->Output();
    EXPECT_TRUE(first->Stop(kSlowWaitMs)) << first->Output();
}

INSTANTIATE_TEST_SUITE_P(FirstWindow, FirstUseSecondClient,
                         ::testing::Values(FirstWindowPlace{"WhereItOpened", false},
                                           FirstWindowPlace{"MovedOverTheMiddle", true}),
                         [](const ::testing::TestParamInfo<FirstWindowPlace>& info) { return info.param.name; });

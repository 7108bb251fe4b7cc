// The real client registered, started by the bus on the first call, and
// made to quit through the automation server.
#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/utils.h>

#include "AutomationInterfaceXml.h"
#include "HResult.h"
#include "ServiceFiles.h"
#include "ProcessStateTable.h"
#include "bus_client.h"
#include "child_program.h"
#include "wait_limits.h"
#include "wxIniFileEx.h"
#include "event_pump.h"

using talvix::test::BusClient;
using talvix::test::ClientBusNameHasOwner;

namespace {

/// The process id of the client that owns the automation name; 0 when none.
unsigned long ClientProcessId() {
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                                                  g_variant_new("(s)", talvix::automation::kBusName),
                                                  G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    guint32 pid = 0;
    if (reply) {
        g_variant_get(reply, "(u)", &pid);
        g_variant_unref(reply);
    }
    g_object_unref(connection);
    return pid;
}

/// The client's entry in the process-state table as stored ("" when absent).
wxString StoredState(unsigned long pid) {
    wxIniFileEx table(OpenAppStateFile());
    return table.GetString("TALVIX_CONFIG", wxString::Format("%lu", pid));
}

/// Runs the client with `argument` to its end; its exit code, -1 when it did
/// not end in time.
int RunClient(const char* argument) {
    std::string output;
    const int exitCode = talvix::test::RunToEnd({TALVIX_PROGRAM, argument}, talvix::test::kSlowWaitMs, &output);
    EXPECT_EQ(exitCode, 0) << output;
    return exitCode;
}

}  // namespace

TEST(AutomationHost, RegisterActivateQuitUnregister) {
    BusClient caller;
    ASSERT_TRUE(caller.Connected()) << "run under dbus-run-session";

    ASSERT_EQ(RunClient("-RegServer"), 0);
    EXPECT_TRUE(wxFileExists(talvix::automation::ServiceFilePath()));
    EXPECT_TRUE(wxFileExists(talvix::automation::InterfaceFilePath()));
    // A registration run is over when it ends: it never held the name.
    EXPECT_FALSE(ClientBusNameHasOwner());

    // The bus reads the new activation file.
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* reloaded = g_dbus_connection_call_sync(session, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", "ReloadConfig", nullptr, nullptr,
                                                     G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    g_object_unref(session);
    ASSERT_NE(reloaded, nullptr);
    g_variant_unref(reloaded);

    // The first call starts the client.
    std::string path;
    ASSERT_EQ(caller.CreateInstance(&path), comlite::S_OK);
    EXPECT_TRUE(ClientBusNameHasOwner());
    const unsigned long clientPid = ClientProcessId();
    ASSERT_NE(clientPid, 0u);
    // The client records itself as running once its main window stands.
    EXPECT_TRUE(talvix::test::PumpUntil([&] { return StoredState(clientPid) == "1"; }, 90000));

    long result = -1;
    EXPECT_EQ(caller.Quit(path, 1, &result), comlite::S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(talvix::test::PumpUntil([&] { return !ClientBusNameHasOwner(); }, 90000));
    // The shut-down chain's last file step marks it stopped.
    EXPECT_TRUE(talvix::test::PumpUntil([&] { return StoredState(clientPid) == "0"; }, 90000));

    ASSERT_EQ(RunClient("-UnregServer"), 0);
    EXPECT_FALSE(wxFileExists(talvix::automation::ServiceFilePath()));
    EXPECT_FALSE(wxFileExists(talvix::automation::InterfaceFilePath()));
}

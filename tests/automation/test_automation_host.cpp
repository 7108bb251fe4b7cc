// The real client registered, started by the bus on the first call, and
// made to quit through the automation server.
#include <gtest/gtest.h>

#include <wx/filefn.h>
#include <wx/utils.h>

#include "AutomationInterfaceXml.h"
#include "HResult.h"
#include "ServiceFiles.h"
#include "bus_client.h"
#include "event_pump.h"

using talvix::test::BusClient;

namespace {

bool NameHasOwner() {
    GDBusConnection* connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", talvix::automation::kBusName),
                                                  G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    g_object_unref(connection);
    return owned;
}

long RunClient(const char* argument) {
    const wxString command = wxString::Format("'%s' %s", TALVIX_PROGRAM, argument);
    return wxExecute(command, wxEXEC_SYNC | wxEXEC_NOEVENTS);
}

}  // namespace

TEST(AutomationHost, RegisterActivateQuitUnregister) {
    BusClient caller;
    ASSERT_TRUE(caller.Connected()) << "run under dbus-run-session";

    ASSERT_EQ(RunClient("-RegServer"), 0);
    EXPECT_TRUE(wxFileExists(talvix::automation::ServiceFilePath()));
    EXPECT_TRUE(wxFileExists(talvix::automation::InterfaceFilePath()));
    // A registration run is over when it ends: it never held the name.
    EXPECT_FALSE(NameHasOwner());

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
    EXPECT_TRUE(NameHasOwner());

    GVariant* reply = caller.Call(path, talvix::automation::kClientInterface, "Quit", g_variant_new("(i)", 1));
    ASSERT_NE(reply, nullptr);
    gint32 hr = -1, result = -1;
    g_variant_get(reply, "(ii)", &hr, &result);
    g_variant_unref(reply);
    EXPECT_EQ(hr, comlite::S_OK);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(talvix::test::PumpUntil([&] { return !NameHasOwner(); }, 90000));

    ASSERT_EQ(RunClient("-UnregServer"), 0);
    EXPECT_FALSE(wxFileExists(talvix::automation::ServiceFilePath()));
    EXPECT_FALSE(wxFileExists(talvix::automation::InterfaceFilePath()));
}

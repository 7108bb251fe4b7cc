// The real client started by the bus for a caller, with the settings a new
// user has: the start-up tip is on (this test's environment does not switch
// it off). The caller's calls are answered without anyone closing a window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <wx/filefn.h>
#include <wx/filename.h>

#include "AutomationInterfaceXml.h"
#include "ChatConfig.h"
#include "HResult.h"
#include "ServiceFiles.h"
#include "bus_client.h"
#include "child_program.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "wait_limits.h"

using talvix::test::BusClient;
using talvix::test::ClientBusNameHasOwner;

namespace {

/// Runs the client with `argument` to its end; its exit code, -1 when it did
/// not end in time.
int RunClient(const char* argument) {
    std::string output;
    const int exitCode = talvix::test::RunToEnd({TALVIX_PROGRAM, argument}, talvix::test::kSlowWaitMs, &output);
    EXPECT_EQ(exitCode, 0) << output;
    return exitCode;
}

bool ReloadBusConfig() {
    GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* reloaded = g_dbus_connection_call_sync(session, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                     "org.freedesktop.DBus", "ReloadConfig", nullptr, nullptr,
                                                     G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    g_object_unref(session);
    if (!reloaded) return false;
    g_variant_unref(reloaded);
    return true;
}

GVariant* Text(const char* text) { return g_variant_new("(bs)", TRUE, text); }

}  // namespace

TEST(AutomationActivation, ABusStartedClientAnswersWithoutAPerson) {
    // The bus, and so the client it starts, runs without TALVIX_NO_STARTUP_TIP
    // (CMakeLists.txt); only this test program sets it for itself.
    const char* home = std::getenv("TALVIX_HOME");
    ASSERT_NE(home, nullptr);
    // A new user's settings: nothing from an earlier run.
    wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
    ASSERT_TRUE(wxFileName::Mkdir(home, 0700, wxPATH_MKDIR_FULL));

    talvix::test::ProsodyOptions options;
    options.users = {{"alice", "secret"}};
    talvix::test::ProsodyServer server(options);
    ASSERT_TRUE(server.Start()) << server.Error();
    // Only where the server is: the client reads it from its settings.
    SetConfig_SelectServer(1);
    SetConfig_ServerIP("127.0.0.1");
    SetConfig_ServerPort(wxString::Format("%d", server.Port()));
    SetConfig_XmppDomain(server.Domain());
    SetConfig_CAFile(server.CaFile());

    BusClient caller;
    ASSERT_TRUE(caller.Connected()) << "run under dbus-run-session";
    ASSERT_EQ(RunClient("-RegServer"), 0);
    ASSERT_TRUE(ReloadBusConfig());

    // The first call starts the client; its answer needs no person.
    std::string path;
    ASSERT_EQ(caller.CreateInstance(&path), comlite::S_OK);

    std::string error;
    GVariant* reply = caller.Call(path, talvix::automation::kClientInterface, "Login",
                                  g_variant_new("(@(bs)@(bs)i)", Text("alice"), Text("secret"), 0), &error);
    ASSERT_NE(reply, nullptr) << error;
    gint32 hr = -1, result = -1;
    g_variant_get(reply, "(ii)", &hr, &result);
    g_variant_unref(reply);
    EXPECT_EQ(hr, comlite::S_OK);
    EXPECT_EQ(result, 0) << server.Log();

    long quit = -1;
    EXPECT_EQ(caller.Quit(path, 1, &quit), comlite::S_OK);
    EXPECT_EQ(quit, 1);
    EXPECT_TRUE(talvix::test::PumpUntil([] { return !ClientBusNameHasOwner(); }, talvix::test::kSlowWaitMs));
    ASSERT_EQ(RunClient("-UnregServer"), 0);
}

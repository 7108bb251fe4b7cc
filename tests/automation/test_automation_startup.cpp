// The real client started as a person starts it, with a new user's settings:
// the start-up tip is up before the main window exists, while the client
// already owns its bus name. A call on the client meanwhile is refused with
// a clear error; once start-up is over the same call is served.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <wx/filename.h>

#include "AutomationInterfaceXml.h"
#include "HResult.h"
#include "bus_client.h"
#include "child_program.h"
#include "event_pump.h"
#include "openbox_session.h"
#include "wait_limits.h"

using talvix::test::BusClient;
using talvix::test::ClientBusNameHasOwner;
using talvix::test::OpenboxSession;
using talvix::test::PumpUntil;

namespace {

constexpr char kTipTitle[] = "Tip of the Day";

/// Asks whether the client is signed in: "" when served, else the error.
std::string AskSignedIn(BusClient& caller, const std::string& path) {
    std::string error;
    GVariant* reply = caller.Call(path, talvix::automation::kClientInterface, "IsLoggedIn", nullptr, &error);
    if (!reply) return error.empty() ? "no answer" : error;
    g_variant_unref(reply);
    return "";
}

}  // namespace

TEST(AutomationStartup, ACallDuringTheStartUpTipIsRefusedUntilStartUpIsOver) {
    // The tip is on for a new user; this test program switched it off for itself.
    unsetenv("TALVIX_NO_STARTUP_TIP");
    const char* home = std::getenv("TALVIX_HOME");
    ASSERT_NE(home, nullptr);
    wxFileName::Rmdir(home, wxPATH_RMDIR_RECURSIVE);
    ASSERT_TRUE(wxFileName::Mkdir(home, 0700, wxPATH_MKDIR_FULL));
    // A window manager closes the tip as its close box would.
    OpenboxSession windowManager;
    ASSERT_TRUE(windowManager.Ready());

    BusClient caller;
    ASSERT_TRUE(caller.Connected()) << "run under dbus-run-session";
    talvix::test::ChildProgram client({TALVIX_PROGRAM});
    ASSERT_TRUE(PumpUntil([] { return ClientBusNameHasOwner(); })) << client.Output();
    // The tip's own loop serves the factory: a caller gets its object.
    std::string path;
    ASSERT_EQ(caller.CreateInstance(&path), comlite::S_OK);
    ASSERT_TRUE(PumpUntil([] {
        return OpenboxSession::Run({"xdotool", "search", "--onlyvisible", "--name", kTipTitle});
    })) << client.Output();

    const std::string refused = AskSignedIn(caller, path);
    EXPECT_NE(refused.find("org.talvix.Client.Error.Starting"), std::string::npos) << "answered: '" << refused << "'";

    ASSERT_TRUE(OpenboxSession::Run({"wmctrl", "-c", kTipTitle}));
    EXPECT_TRUE(PumpUntil([&] { return AskSignedIn(caller, path).empty(); })) << client.Output();

    long result = -1;
    EXPECT_EQ(caller.Quit(path, 1, &result), comlite::S_OK);
    EXPECT_TRUE(client.Wait(talvix::test::kSlowWaitMs)) << client.Output();
}

// Time to sign in by the automation server's Login (a call from another
// connection, the core's sign-in, the wait in a nested loop, the answer)
// against the core's direct sign-in, both against one private prosody.
// Prints the medians and their ratio; the target is at most 1.5.
//
// Runs on the session bus it is given, else on a private one of its own.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>
#include <wx/app.h>
#include <wx/init.h>

#include "AutomationInterfaceXml.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "JabberEventTypes.h"
#include "SessionBusAddress.h"
#include "automation_bench_server.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "xmpp_signin.h"
#include "bench_targets.h"

namespace {

constexpr int kRounds = 20;

double Median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

/// Signs out and waits for the core to say so.
void SignOut() {
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    job->JabberSessionDisconnect("");
    talvix::test::PumpUntil([job] { return !job->IsJabberSessionExisting(); }, 5000);
}

GDBusConnection* Connect() {
    return g_dbus_connection_new_for_address_sync(
        talvix::automation::SessionBusAddress().c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

/// One Login call from the caller's connection; the result, -1 on a failed call.
int CallLogin(GDBusConnection* caller, const std::string& object) {
    GVariant* reply = g_dbus_connection_call_sync(
        caller, talvix::automation::kBusName, object.c_str(), talvix::automation::kClientInterface, "Login",
        g_variant_new("((bs)(bs)i)", TRUE, "alice", TRUE, "secret", 0), G_VARIANT_TYPE("(ii)"), G_DBUS_CALL_FLAGS_NONE,
        60000, nullptr, nullptr);
    if (!reply) return -1;
    gint32 hr = 0, result = 0;
    g_variant_get(reply, "(ii)", &hr, &result);
    g_variant_unref(reply);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const PrivateSessionBus privateBus;  // first: see its header
    const std::string home = (std::filesystem::temp_directory_path() / "talvix-bench-login-home").string();
    std::filesystem::create_directories(home);
    setenv("TALVIX_HOME", home.c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);
    wxApp::SetInstance(new wxAppConsole);
    if (!wxEntryStart(argc, argv)) return 2;
    wxTheApp->CallOnInit();

    talvix::test::ProsodyOptions options;
    options.users = {{"alice", "secret"}};
    auto prosody = std::make_unique<talvix::test::ProsodyServer>(options);
    if (!prosody->Start()) {
        std::fprintf(stderr, "bench_automation_login: prosody did not start\n");
        return 1;
    }
    talvix::test::PrepareSignIn(*prosody, "alice", "secret");

    auto bus = std::make_unique<AutomationBenchServer>();
    if (!bus->Started()) {
        std::fprintf(stderr, "bench_automation_login: the automation server did not start\n");
        return 1;
    }

    // The core's own sign-in, driven from here.
    std::vector<double> direct;
    DaxJabberJob* job = DaxJabberJob::GetInstance();
    for (int i = 0; i < kRounds; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!job->JabberSessionConnect() || !talvix::test::PumpUntil([job] { return job->IsConnected(); }, 10000)) {
            std::fprintf(stderr, "bench_automation_login: the direct sign-in failed\n");
            return 1;
        }
        direct.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        SignOut();
    }

    // The same over the bus: the caller waits on a thread of its own while
    // this thread's loop serves the call; each round signs out in between.
    std::vector<double> automation;
    bool failed = false;
    std::thread caller([&] {
        GDBusConnection* connection = Connect();
        GVariant* created = g_dbus_connection_call_sync(connection, talvix::automation::kBusName,
                                                        talvix::automation::kRootPath,
                                                        talvix::automation::kFactoryInterface, "CreateInstance",
                                                        nullptr, G_VARIANT_TYPE("(io)"), G_DBUS_CALL_FLAGS_NONE, -1,
                                                        nullptr, nullptr);
        std::string object;
        if (created) {
            gint32 hr = 0;
            const gchar* path = nullptr;
            g_variant_get(created, "(i&o)", &hr, &path);
            object = path;
            g_variant_unref(created);
        }
        for (int i = 0; i < kRounds && !object.empty() && !failed; ++i) {
            const auto start = std::chrono::steady_clock::now();
            if (CallLogin(connection, object) != 0) failed = true;
            automation.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            std::atomic<bool> out{false};
            wxTheApp->CallAfter([&out] {
                SignOut();
                out = true;
            });
            while (!out) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (object.empty()) failed = true;
        g_object_unref(connection);
        wxTheApp->CallAfter([] { wxTheApp->ExitMainLoop(); });
    });
    wxTheApp->MainLoop();
    caller.join();

    if (failed) {
        std::fprintf(stderr, "bench_automation_login: a Login over the bus did not answer 0\n");
        return 1;
    }
    const double ratio = Median(automation) / Median(direct);
    std::printf("direct sign-in        median %8.1f ms\n", Median(direct));
    std::printf("Login over the bus    median %8.1f ms\n", Median(automation));
    std::printf("median ratio %.2f (target at most 1.50)\n", ratio);
    talvix::bench::PrintTarget("automation-login-median", Median(automation), Median(direct), 1.5);

    bus.reset();
    prosody.reset();
    DaxJabberJob::Release();
    wxEntryCleanup();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return 0;
}

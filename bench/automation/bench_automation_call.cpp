// Round trip of an automation call (LockServer: bus thread, the hop to the
// GUI thread, the answer) against a bare GDBus echo answered on its own bus
// thread, both called the same way from another connection. Prints the
// median and the 99th percentile of each and their ratio; the target is a
// median at most twice the echo's.
//
// Then a caller makes 10,000 objects (the server makes as many as it allows
// one program and refuses the rest) and leaves the bus, while a probe
// measures how long the GUI thread's loop is held at most: the target is a
// longest stall under 100 ms.
//
// Runs on the session bus it is given, else on a private one of its own.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>
#include <wx/app.h>
#include <wx/init.h>

#include "ATLModuleHandle.h"
#include "AutomationInterfaceXml.h"
#include "AutomationServer.h"
#include "DaxJabberEventCenter.h"
#include "SessionBusAddress.h"
#include "automation_bench_server.h"
#include "bench_targets.h"

namespace {

constexpr int kRounds = 3000;
constexpr int kWarmUp = 200;
constexpr char kEchoXml[] =
    "<node><interface name='org.talvix.Bench.Echo'><method name='Ping'>"
    "<arg name='value' type='b' direction='in'/><arg name='hr' type='i' direction='out'/>"
    "</method></interface></node>";

/// The bare GDBus answer: its own connection, thread and context; no hop.
class EchoServer {
public:
    EchoServer() {
        m_thread = std::thread([this] { Run(); });
        while (!m_ready) std::this_thread::yield();
    }
    ~EchoServer() {
        g_main_loop_quit(m_loop);
        m_thread.join();
    }
    std::string UniqueName() const { return m_name; }

private:
    void Run() {
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        m_loop = g_main_loop_new(context, FALSE);
        GDBusConnection* connection = Connect();
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kEchoXml, nullptr);
        static const GDBusInterfaceVTable vtable = {
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
               GDBusMethodInvocation* invocation, gpointer) {
                g_dbus_method_invocation_return_value(invocation, g_variant_new("(i)", 0));
            },
            nullptr, nullptr, {}};
        g_dbus_connection_register_object(connection, "/bench/Echo", node->interfaces[0], &vtable, nullptr, nullptr,
                                          nullptr);
        m_name = g_dbus_connection_get_unique_name(connection);
        m_ready = true;
        g_main_loop_run(m_loop);
        g_dbus_node_info_unref(node);
        g_object_unref(connection);
        g_main_loop_unref(m_loop);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

public:
    static GDBusConnection* Connect() {
        return g_dbus_connection_new_for_address_sync(
            talvix::automation::SessionBusAddress().c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    }

private:
    std::thread m_thread;
    GMainLoop* m_loop = nullptr;
    std::string m_name;
    std::atomic<bool> m_ready{false};
};

struct Figures {
    double medianUs = 0;
    double p99Us = 0;
};

/// Times `kRounds` calls after a warm-up; each call waits for its answer.
Figures Time(GDBusConnection* caller, const std::string& destination, const char* path, const char* interface,
             const char* method, bool alternate) {
    std::vector<double> samples;
    for (int i = 0; i < kWarmUp + kRounds; ++i) {
        const bool flag = alternate ? (i % 2 == 0) : true;
        const auto start = std::chrono::steady_clock::now();
        GVariant* reply = g_dbus_connection_call_sync(caller, destination.c_str(), path, interface, method,
                                                      g_variant_new("(b)", flag), G_VARIANT_TYPE("(i)"),
                                                      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        const auto end = std::chrono::steady_clock::now();
        if (reply) g_variant_unref(reply);
        if (i >= kWarmUp) samples.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

/// Measures how late work posted to the GUI thread runs: one probe at a
/// time, every millisecond, from a thread of its own.
class StallProbe {
public:
    StallProbe() {
        m_thread = std::thread([this] {
            while (!m_stop) {
                auto ran = std::make_shared<std::atomic<bool>>(false);
                const auto posted = std::chrono::steady_clock::now();
                wxTheApp->CallAfter([ran] { *ran = true; });
                while (!*ran && !m_stop) std::this_thread::sleep_for(std::chrono::microseconds(200));
                const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - posted).count();
                if (*ran && ms > m_longestMs) m_longestMs = ms;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~StallProbe() { Stop(); }
    double Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        return m_longestMs;
    }

private:
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_longestMs{0};
};

struct LeavingCaller {
    int made = 0;
    int refused = 0;
    double longestStallMs = 0;
    double idleStallMs = 0;  // the same probe with the server idle: the machine's own noise
};

/// Caller thread: `kObjects` CreateInstance calls, then the caller leaves;
/// done once the server holds no object again.
LeavingCaller MakeObjectsAndLeave() {
    constexpr int kObjects = 10000;
    LeavingCaller result;
    {
        StallProbe idle;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        result.idleStallMs = idle.Stop();
    }
    StallProbe probe;
    GDBusConnection* connection = EchoServer::Connect();
    for (int i = 0; i < kObjects; ++i) {
        GVariant* reply = g_dbus_connection_call_sync(connection, talvix::automation::kBusName,
                                                      talvix::automation::kRootPath,
                                                      talvix::automation::kFactoryInterface, "CreateInstance", nullptr,
                                                      G_VARIANT_TYPE("(io)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (reply) {
            ++result.made;
            g_variant_unref(reply);
        } else {
            ++result.refused;
        }
    }
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    std::atomic<bool> gone{false};
    while (!gone) {
        auto empty = std::make_shared<std::atomic<int>>(-1);
        wxTheApp->CallAfter([empty] {
            *empty = ATLModuleHandle::GetInstance()->Server()->ObjectCount() == 0 ? 1 : 0;
        });
        while (*empty < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gone = *empty == 1;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.longestStallMs = probe.Stop();
    return result;
}

/// What 10,000 objects' event bridges cost the event centre without the
/// cap: 13 registrations each, then every handler unregistered.
double RegisterAndUnregisterAll() {
    constexpr int kHandlers = 10000;
    constexpr int kTypes = 13;
    DaxJabberEventCenter centre;
    std::vector<std::unique_ptr<wxEvtHandler>> handlers;
    for (int i = 0; i < kHandlers; ++i) handlers.push_back(std::make_unique<wxEvtHandler>());
    std::vector<wxEventType> types;
    for (int t = 0; t < kTypes; ++t) types.push_back(wxNewEventType());
    const auto start = std::chrono::steady_clock::now();
    for (const auto& handler : handlers)
        for (wxEventType type : types) centre.Register(handler.get(), type);
    for (const auto& handler : handlers) centre.UnRegister(handler.get(), -1);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const PrivateSessionBus privateBus;  // first: see its header
    wxApp::SetInstance(new wxAppConsole);
    if (!wxEntryStart(argc, argv)) return 2;
    wxAppConsole::GetInstance()->CallOnInit();

    auto server = std::make_unique<AutomationBenchServer>();
    if (!server->Started()) {
        std::fprintf(stderr, "bench_automation_call: the automation server did not start\n");
        return 1;
    }
    auto echo = std::make_unique<EchoServer>();

    // The caller runs on a thread of its own: the server answers on this
    // thread's main loop, as in the client, which runs until the caller is done.
    Figures automation, bare;
    LeavingCaller leaving;
    std::thread caller([&] {
        GDBusConnection* connection = EchoServer::Connect();
        bare = Time(connection, echo->UniqueName(), "/bench/Echo", "org.talvix.Bench.Echo", "Ping", false);
        automation = Time(connection, talvix::automation::kBusName, talvix::automation::kRootPath,
                          talvix::automation::kFactoryInterface, "LockServer", true);
        g_object_unref(connection);
        leaving = MakeObjectsAndLeave();
        wxTheApp->CallAfter([] { wxTheApp->ExitMainLoop(); });
    });
    wxTheApp->MainLoop();
    caller.join();

    std::printf("bare GDBus echo      median %8.1f us   p99 %8.1f us\n", bare.medianUs, bare.p99Us);
    std::printf("automation LockServer median %8.1f us   p99 %8.1f us\n", automation.medianUs, automation.p99Us);
    const double ratio = automation.medianUs / bare.medianUs;
    std::printf("median ratio %.2f (target at most 2.00)\n", ratio);
    talvix::bench::PrintTarget("automation-call-median", automation.medianUs, bare.medianUs, 2.0);
    std::printf("10000 CreateInstance from one caller: %d made, %d refused; longest GUI stall until its objects "
                "were gone %.1f ms (target under 100; %.1f ms while idle)\n",
                leaving.made, leaving.refused, leaving.longestStallMs, leaving.idleStallMs);
    const double centreMs = RegisterAndUnregisterAll();
    std::printf("event centre: 13 registrations of each of 10000 handlers made and removed in %.1f ms\n", centreMs);
    talvix::bench::PrintTarget("automation-leaving-caller-stall-ms", leaving.longestStallMs, 100.0, 1.0);

    echo.reset();
    server.reset();
    wxEntryCleanup();
    return 0;
}

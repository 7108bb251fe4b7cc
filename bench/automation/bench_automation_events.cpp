// GUI-thread time per message of a burst from bob, with two automation
// objects of two subscribers each, against the same burst with no object
// (each the median of five bursts); the target is at most 1.5 times. Also
// prints how long each message took from bob's send to a subscriber's
// signal.
//
// Runs on the session bus it is given, else on a private one of its own,
// with a private prosody on loopback.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gio/gio.h>
#include <wx/app.h>
#include <wx/init.h>

#include "ATLModuleHandle.h"
#include "AutomationInterfaceXml.h"
#include "DaxJabberEventCenter.h"
#include "DaxJabberJob.h"
#include "SessionBusAddress.h"
#include "TopFrameEventTypes.h"
#include "bare_xmpp_client.h"
#include "event_pump.h"
#include "prosody_server.h"
#include "xmpp_signin.h"
#include "bench_targets.h"

namespace {

// Two sets of five bursts are measured, so each side of the comparison rests on 2000 messages.
constexpr int kBurst = 400;
constexpr int kBursts = 5;
using Clock = std::chrono::steady_clock;

// Counts CPU time of the calling thread alone, so time spent waiting and work done on the
// subscribers' thread stay out of the figure. 2 s and 500000000 ns come out as 2500 ms.
double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/// Counts the messages that reach the GUI thread's event centre.
class Arrivals : public wxEvtHandler {
public:
    Arrivals() {
        DaxJabberEventCenter::GetInstance()->Register(this, jabEVT_JABBER_MSG, "bench", "msg");
        // The count is never reset. Burst notes it beforehand and waits for the difference, so one
        // object serves the bare and the loaded runs.
        Bind(jabEVT_JABBER_MSG, [this](JabberMessageEvent&) { ++count; });
    }
    // The event centre was handed this object's address, so the registration has to end with the
    // object.
    ~Arrivals() override { DaxJabberEventCenter::GetInstance()->UnRegister(this, -1); }
    int count = 0;
};

/// Subscribers on their own connections and thread: each creates an object,
/// advises it twice and notes when each message's signal arrived.
class Subscribers {
public:
    // Returns before any object exists. The owner must wait for Ready and set start before the
    // next burst, because the signal handler measures against it.
    explicit Subscribers(int objects) {
        // Started in the body rather than the initialiser list: m_thread is declared before the
        // flags, the mutex and the list that Run uses, and those must be constructed first.
        m_thread = std::thread([this, objects] { Run(objects); });
    }
    ~Subscribers() {
        // Set before the wakeup, so that a loop roused from a blocking iteration finds the flag
        // already changed instead of going back to sleep.
        m_stop = true;
        while (!m_context) std::this_thread::yield();
        g_main_context_wakeup(m_context);
        m_thread.join();
    }
    bool Ready() const { return m_ready; }
    std::vector<double> LatenciesMs() {
        // Signals may still be arriving on the other thread, so the caller gets a copy taken under
        // the lock.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_latencies;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_latencies.size();
    }
    // Zero point shared with Burst. The send times in the message bodies are milliseconds since
    // this moment, so both sides must hold the same value.
    Clock::time_point start;

private:
    void Run(int objects) {
        GMainContext* context = g_main_context_new();
        // GDBus delivers signals to the context that was the thread's default at subscription.
        // Pushing this one first keeps the handlers on this thread, and their cost out of the GUI
        // thread's CPU time.
        g_main_context_push_thread_default(context);
        m_context = context;
        std::vector<GDBusConnection*> connections;
        for (int i = 0; i < objects; ++i) {
            GDBusConnection* c = g_dbus_connection_new_for_address_sync(
                talvix::automation::SessionBusAddress().c_str(),
                static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                  G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
            connections.push_back(c);
            // Subscribed before the object is created and advised, so no signal can come before
            // there is a handler. One subscription serves both advises, as it filters on neither
            // sender nor path.
            g_dbus_connection_signal_subscribe(
                c, nullptr, talvix::automation::kEventInterface, "OnReceiveMsg", nullptr, nullptr,
                G_DBUS_SIGNAL_FLAGS_NONE,
                [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* args,
                   gpointer self) {
                    auto* s = static_cast<Subscribers*>(self);
                    gint32 type = 0;
                    gboolean present = FALSE, senderPresent = FALSE;
                    const gchar* body = nullptr;
                    const gchar* sender = nullptr;
                    // The & in the format borrows the strings from args: they are not freed here
                    // and must not be kept after the handler returns.
                    g_variant_get(args, "(i(b&s)(b&s))", &type, &present, &body, &senderPresent, &sender);
                    // The body is the send time itself. A body of 1500.0 handled at 1502.5 ms
                    // after start gives a latency of 2.5 ms.
                    const double sentMs = std::atof(body);
                    const double nowMs = std::chrono::duration<double, std::milli>(Clock::now() - s->start).count();
                    std::lock_guard<std::mutex> lock(s->m_mutex);
                    s->m_latencies.push_back(nowMs - sentMs);
                },
                this, nullptr);
            GVariant* created = g_dbus_connection_call_sync(
                c, talvix::automation::kBusName, talvix::automation::kRootPath, talvix::automation::kFactoryInterface,
                "CreateInstance", nullptr, G_VARIANT_TYPE("(io)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            gint32 hr = 0;
            const gchar* path = nullptr;
            // The path is borrowed from the reply, which is why created is released only after
            // both Advise calls have used it.
            g_variant_get(created, "(i&o)", &hr, &path);
            for (int sink = 0; sink < 2; ++sink) {
                GVariant* advised = g_dbus_connection_call_sync(c, talvix::automation::kBusName, path,
                                                                talvix::automation::kObjectInterface, "Advise", nullptr,
                                                                nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
                if (advised) g_variant_unref(advised);
            }
            g_variant_unref(created);
        }
        // Set only after the last Advise has returned, so the measured bursts meet the full set of
        // objects and sinks.
        m_ready = true;
        while (!m_stop) g_main_context_iteration(context, TRUE);
        for (GDBusConnection* c : connections) g_object_unref(c);
        // Push and pop must pair up on the same thread, so Run takes its context down itself
        // before it ends.
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    std::thread m_thread;
    std::atomic<bool> m_ready{false};
    std::atomic<bool> m_stop{false};
    std::atomic<GMainContext*> m_context{nullptr};
    std::mutex m_mutex;
    std::vector<double> m_latencies;
};

/// Bob sends a burst; answers the GUI thread's CPU time per message (ms).
double Burst(talvix::test::BareXmppClient& bob, Arrivals& arrivals, Clock::time_point start) {
    const int before = arrivals.count;
    // Read before the sends, so the CPU time bob.Send takes on this thread is part of the figure,
    // with and without objects alike. 8 ms for a burst of 400 would give 0.02 ms per message.
    const double cpuBefore = ThreadCpuMs();
    for (int i = 0; i < kBurst; ++i) {
        const double sentMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        bob.Send("<message type='chat' to='alice@localhost'><body>" + std::to_string(sentMs) + "</body></message>");
    }
    talvix::test::PumpUntil([&] { return arrivals.count >= before + kBurst; }, 60000);
    return (ThreadCpuMs() - cpuBefore) / kBurst;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string home = (std::filesystem::temp_directory_path() / "talvix-bench-events").string();
    std::filesystem::create_directories(home);
    setenv("TALVIX_HOME", home.c_str(), 1);
    setenv("TALVIX_NO_KEYRING", "1", 1);
    wxApp::SetInstance(new wxAppConsole);
    if (!wxEntryStart(argc, argv)) return 2;
    // wxEntryStart does not call OnInit, and no main loop is run here: events are handled while
    // PumpUntil waits.
    wxAppConsole::GetInstance()->CallOnInit();

    GTestDBus* privateBus = nullptr;
    // g_test_dbus_up also puts the new bus's address in the environment, so this must come before
    // the automation server and the subscribers connect.
    if (talvix::automation::SessionBusAddress().empty()) {
        privateBus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(privateBus);
    }
    talvix::test::ProsodyOptions options;
    options.users = {{"alice", "secret"}, {"bob", "secret"}};
    talvix::test::ProsodyServer server(options);
    if (!server.Start() || !talvix::test::SignIn(server, "alice", "secret")) {
        std::fprintf(stderr, "bench_automation_events: prosody or the sign-in failed\n");
        return 1;
    }
    talvix::test::BareXmppClient bob("bob", "localhost", "secret", "bench", "127.0.0.1", server.Port(),
                                     server.CaFile());
    ATLModuleHandle* handle = ATLModuleHandle::GetInstance();
    if (!bob.SignIn(10000) || !handle->InitATL(true)) {
        std::fprintf(stderr, "bench_automation_events: bob or the automation server did not start\n");
        return 1;
    }
    Arrivals arrivals;
    const Clock::time_point start = Clock::now();
    Burst(bob, arrivals, start);  // warm-up
    // A burst's figure is a few hundredths of a millisecond: the median of
    // several is the one compared.
    auto medianOf = [&] {
        std::vector<double> runs;
        for (int i = 0; i < kBursts; ++i) runs.push_back(Burst(bob, arrivals, start));
        // With five runs the result is the third smallest, so one or two slow bursts do not move
        // it.
        std::sort(runs.begin(), runs.end());
        return runs[runs.size() / 2];
    };
    // Measured with the automation server already running, so the later difference comes from the
    // objects and their subscribers, not from the server's presence.
    const double bare = medianOf();

    auto subscribers = std::make_unique<Subscribers>(2);
    subscribers->start = start;
    // The pumping is more than a wait: it keeps this thread's events moving while the other thread
    // blocks in its CreateInstance and Advise calls.
    talvix::test::PumpUntil([&] { return subscribers->Ready(); }, 10000);
    const double withObjects = medianOf();
    // Each message reaches two objects with two sinks each.
    talvix::test::PumpUntil([&] { return subscribers->Count() >= 4u * kBurst * kBursts; }, 60000);
    // Copied before the reset, which joins the thread and destroys the list. The warm-up and bare
    // bursts ran before anyone subscribed, so the expected total is 4 x 400 x 5 = 8000 signals.
    std::vector<double> latencies = subscribers->LatenciesMs();
    subscribers.reset();
    std::sort(latencies.begin(), latencies.end());

    std::printf("GUI thread per message, no object        %8.3f ms\n", bare);
    std::printf("GUI thread per message, 2 objects x 2 sinks %6.3f ms\n", withObjects);
    std::printf("ratio %.2f (target at most 1.50)\n", withObjects / bare);
    talvix::bench::PrintTarget("automation-events-gui-per-message", withObjects, bare, 1.5);
    // Both indices need at least one element. With 8000 sorted latencies they pick entries 4000
    // and 7920.
    if (!latencies.empty())
        std::printf("subscriber latency (%zu signals): median %.1f ms, p99 %.1f ms\n", latencies.size(),
                    latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100]);

    // The automation server leaves before the private bus it may be using is shut down.
    handle->ExitATL();
    DaxJabberJob::Release();
    if (privateBus) {
        g_test_dbus_down(privateBus);
        g_object_unref(privateBus);
    }
    wxEntryCleanup();
    std::error_code ec;
    // The error_code overload does not throw, so a leftover folder does not spoil a finished run.
    std::filesystem::remove_all(home, ec);
    return 0;
}

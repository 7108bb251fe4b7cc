/*
 * Plays an outside program on the session bus for the tests: it calls the automation server's
 * methods and collects the events it sends. Each client has a connection and a main context of its
 * own, and replies to Send and incoming signals are handled only while that context is run, by
 * Drain or Disconnect. Call instead blocks a helper thread and pumps this thread's events, so a
 * server living in the same process can answer. The typed wrappers build on Call and return -1
 * when there is no reply. Subscribe has to come before the events a test wants to see.
 */
#include "bus_client.h"

#include <cstdlib>
#include <future>
#include <memory>

#include "AutomationInterfaceXml.h"
#include "event_pump.h"

namespace talvix::test {

// Asks the bus itself, which does not start the service as a call to its name might. A failed call
// counts as no owner.
bool ClientBusNameHasOwner() {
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

BusClient::BusClient() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Without a session bus both the context and the connection stay null, and the tests ask
    // Connected() first.
    if (!address) return;
    m_context = g_main_context_new();
    // A private connection instead of the process-wide shared one gives each client its own unique
    // name, so two clients look like two programs to the server.
    m_connection = g_dbus_connection_new_for_address_sync(
        address,
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (m_connection) g_dbus_connection_set_exit_on_close(m_connection, FALSE);
}

BusClient::~BusClient() {
    Disconnect();
    if (m_context) g_main_context_unref(m_context);
}

// May be called more than once: the null connection stops a second pass. The context is kept until
// the destructor, and running it here clears what was still queued while this object exists.
void BusClient::Disconnect() {
    if (!m_connection) return;
    if (m_subscription) g_dbus_connection_signal_unsubscribe(m_connection, m_subscription);
    m_subscription = 0;
    g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
    g_object_unref(m_connection);
    m_connection = nullptr;
    while (g_main_context_iteration(m_context, FALSE)) {
    }
}

std::string BusClient::UniqueName() const {
    return m_connection ? g_dbus_connection_get_unique_name(m_connection) : "";
}

GVariant* BusClient::Call(const std::string& path, const char* interface, const char* method, GVariant* arguments,
                          std::string* error) {
    // Takes a reference of its own, because the call would otherwise consume the floating one. The
    // arguments then stay valid until the helper thread is done and they are released below.
    if (arguments) g_variant_ref_sink(arguments);
    auto pending = std::async(std::launch::async, [&]() -> GVariant* {
        GError* failure = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(m_connection, automation::kBusName, path.c_str(), interface,
                                                      method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, 60000,
                                                      nullptr, &failure);
        if (failure) {
            if (error) *error = failure->message;
            g_error_free(failure);
        }
        return reply;
    });
    // The pump waits longer than the call's own 60 seconds, so the call times out first. The
    // lambda uses this function's locals by reference, which holds because get() waits for it to
    // finish. The caller owns the returned reply.
    PumpUntil([&] { return pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 70000);
    GVariant* reply = pending.get();
    if (arguments) g_variant_unref(arguments);
    return reply;
}

void BusClient::Send(const std::string& path, const char* interface, const char* method, GVariant* arguments,
                     Answered answered) {
    // The reply callback runs on the context that is the thread's default at the moment of the
    // call, so m_context is pushed just for that.
    g_main_context_push_thread_default(m_context);
    g_dbus_connection_call(
        m_connection, automation::kBusName, path.c_str(), interface, method, arguments, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 60000, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            // Takes back the heap copy made for this call, so it is freed however the callback
            // ends. The reply is released after the handler returns, so a handler that keeps it
            // needs its own reference.
            const std::unique_ptr<Answered> answered(static_cast<Answered*>(data));
            GError* failure = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &failure);
            (*answered)(reply, failure ? failure->message : "");
            if (failure) g_error_free(failure);
            if (reply) g_variant_unref(reply);
        },
        new Answered(std::move(answered)));
    g_main_context_pop_thread_default(m_context);
}

int BusClient::CreateInstance(std::string* path) {
    GVariant* reply = Call(automation::kRootPath, automation::kFactoryInterface, "CreateInstance", nullptr);
    if (!reply) return -1;
    gint32 hr = 0;
    const gchar* object = nullptr;
    // The path is borrowed from the reply and must be copied before the reply is released.
    g_variant_get(reply, "(i&o)", &hr, &object);
    *path = object;
    g_variant_unref(reply);
    return hr;
}

int BusClient::LockServer(bool lock) {
    GVariant* reply = Call(automation::kRootPath, automation::kFactoryInterface, "LockServer",
                           g_variant_new("(b)", lock));
    if (!reply) return -1;
    gint32 hr = 0;
    g_variant_get(reply, "(i)", &hr);
    g_variant_unref(reply);
    return hr;
}

int BusClient::Advise(const std::string& path, guint32* cookie) {
    GVariant* reply = Call(path, automation::kObjectInterface, "Advise", nullptr);
    if (!reply) return -1;
    gint32 hr = 0;
    g_variant_get(reply, "(iu)", &hr, cookie);
    g_variant_unref(reply);
    return hr;
}

int BusClient::Quit(const std::string& path, long force, long* result) {
    GVariant* reply = Call(path, automation::kClientInterface, "Quit", g_variant_new("(i)", static_cast<gint32>(force)));
    if (!reply) return -1;
    gint32 hr = 0, out = -1;
    g_variant_get(reply, "(ii)", &hr, &out);
    g_variant_unref(reply);
    *result = out;
    return hr;
}

void BusClient::Subscribe() {
    g_main_context_push_thread_default(m_context);
    // The null filters let through every signal of the event interface, whatever its sender, path
    // or name. The callback writes to this object, so the subscription must end before it does.
    m_subscription = g_dbus_connection_signal_subscribe(
        m_connection, nullptr, automation::kEventInterface, nullptr, nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar* path, const gchar*, const gchar* name, GVariant* args,
           gpointer self) {
            // Printed without type annotations, which gives the plain form the tests compare, such
            // as (1, (true, 'hi')).
            gchar* printed = args ? g_variant_print(args, FALSE) : g_strdup("()");
            static_cast<BusClient*>(self)->m_signals.push_back({path, name, printed});
            g_free(printed);
        },
        this, nullptr);
    g_main_context_pop_thread_default(m_context);
    // The match rule is in place once a round trip to the bus has come back.
    GVariant* ping = g_dbus_connection_call_sync(m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                 "org.freedesktop.DBus.Peer", "Ping", nullptr, nullptr,
                                                 G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    if (ping) g_variant_unref(ping);
}

void BusClient::Drain() {
    while (g_main_context_iteration(m_context, FALSE)) {
    }
}

// Signals received earlier count as well and are not removed, so a second wait for the same name
// succeeds at once.
bool BusClient::WaitForSignal(const std::string& name, int timeoutMs) {
    const auto arrived = [&] {
        Drain();
        for (const ReceivedSignal& s : m_signals) {
            if (s.name == name) return true;
        }
        return false;
    };
    return PumpUntil(arrived, timeoutMs);
}

}  // namespace talvix::test

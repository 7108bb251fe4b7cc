#include "HandOffListener.h"

#include "HandOff.h"
#include "SessionBusAddress.h"

#include <unistd.h>

namespace talvix::shellverb {

namespace {

constexpr const char* kIntrospection =
    "<node><interface name='org.talvix.ShellExt'><method name='Notify'/></interface></node>";

constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;

}  // namespace

HandOffListener::HandOffListener(std::function<void()> onNotify) : m_onNotify(std::move(onNotify)) {}

HandOffListener::~HandOffListener()
{
    Stop();
}

bool HandOffListener::Start(std::string* error)
{
    if (m_thread.joinable()) {
        *error = "already started";
        return false;
    }
    const std::string address = talvix::automation::SessionBusAddress();
    if (address.empty()) {
        *error = "no session bus";
        return false;
    }
    m_ready = false;
    m_thread = std::thread(&HandOffListener::Run, this, address);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_readyChanged.wait(lock, [this] { return m_ready; });
    if (m_owned)
        return true;
    *error = m_error;
    lock.unlock();
    m_thread.join();
    return false;
}

void HandOffListener::Stop()
{
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_loop)
            g_main_context_invoke(
                m_context,
                [](gpointer loop) -> gboolean {
                    g_main_loop_quit(static_cast<GMainLoop*>(loop));
                    return G_SOURCE_REMOVE;
                },
                m_loop);
    }
    m_thread.join();
}

void HandOffListener::Ready(bool owned, const std::string& error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ready = true;
    m_owned = owned;
    m_error = error;
    m_readyChanged.notify_all();
}

bool HandOffListener::SameUser(const char* sender)
{
    if (!sender)
        return false;
    GVariant* reply = g_dbus_connection_call_sync(
        m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixUser", g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, nullptr);
    if (!reply)
        return false;
    guint32 uid = 0;
    g_variant_get(reply, "(u)", &uid);
    g_variant_unref(reply);
    return uid == getuid();
}

void HandOffListener::OnMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                                   const gchar*, GVariant*, GDBusMethodInvocation* invocation, gpointer self)
{
    auto* listener = static_cast<HandOffListener*>(self);
    if (!listener->SameUser(sender)) {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.AccessDenied",
                                                   "Only the user's own programs may hand over files.");
        return;
    }
    // Only queued here, so the caller's answer comes at once; by the time it
    // has it, the notice is on its way.
    if (listener->m_onNotify)
        listener->m_onNotify();
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

void HandOffListener::Run(std::string address)
{
    GMainContext* context = g_main_context_new();
    g_main_context_push_thread_default(context);
    GError* failure = nullptr;
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &failure);
    guint registration = 0;
    GDBusNodeInfo* node = nullptr;
    bool owned = false;
    std::string error;
    if (!connection) {
        error = std::string("cannot reach the session bus: ") + (failure ? failure->message : "");
    } else {
        static const GDBusInterfaceVTable vtable = {&HandOffListener::OnMethodCall, nullptr, nullptr, {}};
        m_connection = connection;
        node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        registration = g_dbus_connection_register_object(connection, kHandOffObjectPath, node->interfaces[0],
                                                         &vtable, this, nullptr, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", kHandOffBusName, kDoNotQueue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
            nullptr, nullptr);
        if (reply) {
            guint32 answer = 0;
            g_variant_get(reply, "(u)", &answer);
            g_variant_unref(reply);
            owned = answer == kPrimaryOwner;
        }
        if (!owned)
            error = "another program owns the hand-off name";
    }
    g_clear_error(&failure);
    GMainLoop* loop = owned ? g_main_loop_new(context, FALSE) : nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_context = context;
        m_loop = loop;
    }
    Ready(owned, error);
    if (loop)
        g_main_loop_run(loop);

    if (connection) {
        if (owned) {
            GVariant* reply = g_dbus_connection_call_sync(
                connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
                g_variant_new("(s)", kHandOffBusName), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                nullptr);
            if (reply)
                g_variant_unref(reply);
        }
        if (registration)
            g_dbus_connection_unregister_object(connection, registration);
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
    }
    if (node)
        g_dbus_node_info_unref(node);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connection = nullptr;
        m_loop = nullptr;
        m_context = nullptr;
    }
    if (loop)
        g_main_loop_unref(loop);
    // Sources the closing connection left behind are dispatched before the
    // context goes.
    while (g_main_context_iteration(context, FALSE)) {
    }
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
}

}  // namespace talvix::shellverb

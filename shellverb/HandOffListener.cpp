/*
 * Answers the hand-off call on the session bus and passes each accepted one to a callback. Start
 * gives the bus thread two handlers: Attach publishes the object, claims the name and reports the
 * outcome through Ready, and Detach undoes this in reverse order. OnMethodCall then serves the
 * callers, checking who they are before the callback runs. The registration, node and ownership
 * fields belong to the bus thread, so Start and Stop leave them alone.
 */
#include "HandOffListener.h"

#include "HandOff.h"
#include "SessionBusAddress.h"

namespace talvix::shellverb {

namespace {

// The interface and method names here must match kHandOffInterface and kHandOffMethod. GLib passes
// on only calls that this description declares, so OnMethodCall need not check the method name.
constexpr const char* kIntrospection =
    "<node><interface name='org.talvix.ShellExt'><method name='Notify'/></interface></node>";

// With this flag a taken name is refused at once; without it the bus could put this client in line
// and hand it the name later.
constexpr guint32 kDoNotQueue = 4;
constexpr guint32 kPrimaryOwner = 1;

}  // namespace

HandOffListener::HandOffListener(std::function<void()> onNotify) : m_onNotify(std::move(onNotify)) {}

// The handlers and the registered object hold `this`, so the thread must end before the members
// are destroyed.
HandOffListener::~HandOffListener()
{
    Stop();
}

bool HandOffListener::Start(std::string* error)
{
    // A context means that the bus thread is already set up; a second Start is refused and leaves
    // the first one running.
    if (m_bus.Context()) {
        *error = "already started";
        return false;
    }
    const std::string address = talvix::automation::SessionBusAddress();
    if (address.empty()) {
        *error = "no session bus";
        return false;
    }
    talvix::automation::SessionBusThread::Handlers handlers;
    handlers.attach = [this](GDBusConnection* connection) { Attach(connection); };
    handlers.detach = [this](GDBusConnection* connection) { Detach(connection); };
    return m_bus.Start(address, std::move(handlers), error);
}

void HandOffListener::Stop()
{
    m_bus.Stop();
}

void HandOffListener::Attach(GDBusConnection* connection)
{
    static const GDBusInterfaceVTable vtable = {&HandOffListener::OnMethodCall, nullptr, nullptr, {}};
    m_node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
    // The object is registered before the name is requested, so a caller that finds the name also
    // finds the object behind it.
    m_registration = g_dbus_connection_register_object(connection, kHandOffObjectPath, m_node->interfaces[0],
                                                       &vtable, this, nullptr, nullptr);
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
        g_variant_new("(su)", kHandOffBusName, kDoNotQueue), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, nullptr);
    m_owned = false;
    if (reply) {
        guint32 answer = 0;
        g_variant_get(reply, "(u)", &answer);
        g_variant_unref(reply);
        // Only the answer 1, primary owner, counts; a failed call leaves no reply and so m_owned
        // stays false.
        m_owned = answer == kPrimaryOwner;
    }
    m_bus.Ready(m_owned, m_owned ? std::string() : "another program owns the hand-off name");
}

void HandOffListener::Detach(GDBusConnection* connection)
{
    // The name goes first, so new callers stop finding it before the object disappears. It is
    // released only if Attach won it.
    if (m_owned) {
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
            g_variant_new("(s)", kHandOffBusName), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
            nullptr);
        if (reply)
            g_variant_unref(reply);
        m_owned = false;
    }
    if (m_registration)
        g_dbus_connection_unregister_object(connection, m_registration);
    // Clearing the fields returns them to their state before Attach, so a later Detach finds
    // nothing left to undo.
    m_registration = 0;
    if (m_node)
        g_dbus_node_info_unref(m_node);
    m_node = nullptr;
}

void HandOffListener::OnMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                                   const gchar*, GVariant*, GDBusMethodInvocation* invocation, gpointer self)
{
    // `self` is the listener given as user data at registration. Each path answers the invocation
    // exactly once, and that answer also gives up the invocation.
    auto* listener = static_cast<HandOffListener*>(self);
    if (!listener->m_bus.SameUser(sender)) {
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

}  // namespace talvix::shellverb

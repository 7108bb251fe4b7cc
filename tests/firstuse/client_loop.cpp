/*
 * Reaches a client process through the session bus and learns from a completed call whether its
 * event loop is serving. The first successful Find ties a ClientLoop to one connection of that
 * process and one object created there; later checks only call that object again. Calls block the
 * test's thread, and a failed one comes back as null.
 */
#include "client_loop.h"

#include "AutomationInterfaceXml.h"

namespace talvix::test {

namespace {
/// One bus call's limit: the client answers from its event loop.
constexpr int kCallMs = 5000;
}  // namespace

SessionBus::SessionBus() : m_connection(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {}

SessionBus::~SessionBus() {
    if (m_connection) g_object_unref(m_connection);
}

// A floating `arguments` is consumed by the call, so callers pass g_variant_new() results without
// unreffing them. Auto-start is off so that asking for a name does not launch a service.
GVariant* SessionBus::Call(const std::string& destination, const std::string& path, const char* interface,
                           const char* method, GVariant* arguments, const GVariantType* replyType) {
    return g_dbus_connection_call_sync(m_connection, destination.c_str(), path.c_str(), interface, method, arguments,
                                       replyType, G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallMs, nullptr, nullptr);
}

GVariant* SessionBus::CallBus(const char* method, GVariant* arguments, const GVariantType* replyType) {
    return Call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method, arguments,
                replyType);
}

bool SessionBus::HasOwner(const char* name) {
    GVariant* reply = CallBus("NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"));
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

std::vector<std::string> SessionBus::NamesOf(pid_t pid) {
    std::vector<std::string> names;
    GVariant* reply = CallBus("ListNames", nullptr, G_VARIANT_TYPE("(as)"));
    if (!reply) return names;
    GVariantIter* iter = nullptr;
    const gchar* name = nullptr;
    g_variant_get(reply, "(as)", &iter);
    while (g_variant_iter_next(iter, "&s", &name)) {
        // ListNames returns well-known names beside the unique ones, which start with a colon;
        // taking both would list one connection twice.
        if (name[0] != ':') continue;
        GVariant* owner = CallBus("GetConnectionUnixProcessID", g_variant_new("(s)", name), G_VARIANT_TYPE("(u)"));
        // A connection can close between the listing and this question, so a failed lookup skips
        // it and the search goes on.
        if (!owner) continue;
        guint32 ownerPid = 0;
        g_variant_get(owner, "(u)", &ownerPid);
        g_variant_unref(owner);
        if (ownerPid == static_cast<guint32>(pid)) names.emplace_back(name);
    }
    g_variant_iter_free(iter);
    g_variant_unref(reply);
    return names;
}

bool ClientLoop::StartUpOver() {
    // Find has the client create an object, so polling repeats it only until one is held.
    if (m_object.empty()) Find();
    return !m_object.empty() && Answers();
}

bool ClientLoop::Answers() {
    GVariant* reply =
        m_bus.Call(m_name, m_object, talvix::automation::kClientInterface, "IsLoggedIn", nullptr, nullptr);
    if (!reply) return false;
    g_variant_unref(reply);
    return true;
}

void ClientLoop::Find() {
    for (const std::string& name : m_bus.NamesOf(m_pid)) {
        GVariant* reply = m_bus.Call(name, talvix::automation::kRootPath, talvix::automation::kFactoryInterface,
                                     "CreateInstance", nullptr, G_VARIANT_TYPE("(io)"));
        if (!reply) continue;
        gint32 hr = -1;
        const gchar* object = nullptr;
        // `object` points into `reply`, so it is copied into m_object before the unref.
        g_variant_get(reply, "(i&o)", &hr, &object);
        if (hr == 0) {
            m_name = name;
            m_object = object;
        }
        g_variant_unref(reply);
        if (!m_object.empty()) return;
    }
}

}  // namespace talvix::test

#include "AutomationBus.h"

#include <unistd.h>

#include <cstring>

#include <wx/app.h>
#include <wx/log.h>

#include "AutomationInterfaceXml.h"
#include "SessionBusAddress.h"

namespace talvix::automation {
namespace {

constexpr char kDenied[] = "org.freedesktop.DBus.Error.AccessDenied";

}  // namespace

AutomationBus::~AutomationBus() { Stop(); }

bool AutomationBus::Start(std::weak_ptr<BusReceiver> receiver) {
    if (m_thread.joinable()) return m_connected;
    const std::string address = SessionBusAddress();
    if (address.empty()) {
        wxLogMessage("Automation is off: no session bus (DBUS_SESSION_BUS_ADDRESS unset, no $XDG_RUNTIME_DIR/bus).");
        return false;
    }
    m_receiver = std::move(receiver);
    m_ready = false;
    m_thread = std::thread(&AutomationBus::Run, this, address);
    std::unique_lock<std::mutex> lock(m_readyMutex);
    m_readyChanged.wait(lock, [this] { return m_ready; });
    if (!m_connected) {
        lock.unlock();
        m_thread.join();
        m_loop = nullptr;
        m_context = nullptr;
    }
    return m_connected;
}

void AutomationBus::Stop() {
    if (!m_thread.joinable()) return;
    g_main_context_invoke(
        m_context,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        m_loop);
    m_thread.join();
    m_loop = nullptr;
    m_context = nullptr;
}

void AutomationBus::ReportReady(bool connected) {
    std::lock_guard<std::mutex> lock(m_readyMutex);
    if (m_ready) return;
    m_connected = connected;
    m_ready = true;
    m_readyChanged.notify_all();
}

void AutomationBus::Run(std::string address) {
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    g_main_context_push_thread_default(m_context);

    GError* error = nullptr;
    m_connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    guint subtree = 0, watch = 0, owner = 0;
    if (!m_connection) {
        wxLogMessage("Automation is off: the session bus cannot be reached (%s).", error ? error->message : "");
        g_clear_error(&error);
    } else {
        g_dbus_connection_set_exit_on_close(m_connection, FALSE);
        m_node = g_dbus_node_info_new_for_xml(kIntrospectionXml, nullptr);
        static const GDBusSubtreeVTable vtable = {&AutomationBus::Enumerate, &AutomationBus::Introspect,
                                                  &AutomationBus::Dispatch, {}};
        subtree = g_dbus_connection_register_subtree(m_connection, kRootPath, &vtable,
                                                     G_DBUS_SUBTREE_FLAGS_DISPATCH_TO_UNENUMERATED_NODES, this,
                                                     nullptr, nullptr);
        watch = g_dbus_connection_signal_subscribe(m_connection, "org.freedesktop.DBus", "org.freedesktop.DBus",
                                                   "NameOwnerChanged", "/org/freedesktop/DBus", nullptr,
                                                   G_DBUS_SIGNAL_FLAGS_NONE, &AutomationBus::OnNameOwnerChanged,
                                                   this, nullptr);
        owner = g_bus_own_name_on_connection(
            m_connection, kBusName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
            [](GDBusConnection*, const gchar*, gpointer self) {
                auto* bus = static_cast<AutomationBus*>(self);
                bus->m_ownsName = true;
                bus->ReportReady(true);
            },
            [](GDBusConnection*, const gchar*, gpointer self) {
                auto* bus = static_cast<AutomationBus*>(self);
                if (!bus->m_ownsName) wxLogMessage("Automation: another client owns %s; this one runs without it.", kBusName);
                bus->m_ownsName = false;
                bus->ReportReady(true);
            },
            this, nullptr);
        g_main_loop_run(m_loop);

        g_bus_unown_name(owner);
        m_ownsName = false;
        g_dbus_connection_signal_unsubscribe(m_connection, watch);
        g_dbus_connection_unregister_subtree(m_connection, subtree);
        g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
        g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
        // Callbacks still queued on this context hold references; let them run.
        while (g_main_context_iteration(m_context, FALSE)) {
        }
        g_object_unref(m_connection);
        m_connection = nullptr;
        g_dbus_node_info_unref(m_node);
        m_node = nullptr;
    }
    ReportReady(false);
    g_main_context_pop_thread_default(m_context);
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
    // The members are cleared by the joining thread: Stop reads them while
    // this thread ends, ordered only by GLib's invisible context lock.
    m_sameUser.clear();
}

bool AutomationBus::SameUser(const char* sender) {
    if (!sender) return false;
    const auto known = m_sameUser.find(sender);
    if (known != m_sameUser.end()) return known->second;
    GVariant* reply = g_dbus_connection_call_sync(
        m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionUnixUser", g_variant_new("(s)", sender), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1,
        nullptr, nullptr);
    bool same = false;
    if (reply) {
        guint32 uid = 0;
        g_variant_get(reply, "(u)", &uid);
        g_variant_unref(reply);
        same = uid == getuid();
    }
    m_sameUser[sender] = same;
    return same;
}

void AutomationBus::Hop(GDBusMethodInvocation* invocation) {
    std::weak_ptr<BusReceiver> receiver = m_receiver;
    // The console application's queue: a host without windows serves the bus too.
    wxAppConsole::GetInstance()->CallAfter([receiver, invocation] {
        if (auto alive = receiver.lock()) {
            alive->OnCall(invocation);
        } else {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                       "The automation server has stopped.");
        }
    });
}

void AutomationBus::OnMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
                                 GVariant*, GDBusMethodInvocation* invocation, gpointer self) {
    auto* bus = static_cast<AutomationBus*>(self);
    // The bus is the user's own, but other users may reach it when its
    // policy lets them: they get nothing from this client.
    if (!bus->SameUser(sender)) {
        g_dbus_method_invocation_return_dbus_error(invocation, kDenied, "Only the user's own programs may drive the client.");
        return;
    }
    bus->Hop(invocation);
}

gchar** AutomationBus::Enumerate(GDBusConnection*, const gchar*, const gchar*, gpointer) {
    return g_new0(gchar*, 1);
}

GDBusInterfaceInfo** AutomationBus::Introspect(GDBusConnection*, const gchar*, const gchar*, const gchar* node,
                                               gpointer self) {
    auto* bus = static_cast<AutomationBus*>(self);
    GDBusInterfaceInfo** interfaces = g_new0(GDBusInterfaceInfo*, 4);
    if (!node) {
        interfaces[0] = g_dbus_interface_info_ref(g_dbus_node_info_lookup_interface(bus->m_node, kFactoryInterface));
    } else if (std::strstr(node, kBrowserMark)) {
        interfaces[0] = g_dbus_interface_info_ref(g_dbus_node_info_lookup_interface(bus->m_node, kBrowserInterface));
    } else {
        interfaces[0] = g_dbus_interface_info_ref(g_dbus_node_info_lookup_interface(bus->m_node, kObjectInterface));
        interfaces[1] = g_dbus_interface_info_ref(g_dbus_node_info_lookup_interface(bus->m_node, kClientInterface));
        interfaces[2] = g_dbus_interface_info_ref(g_dbus_node_info_lookup_interface(bus->m_node, kEventInterface));
    }
    return interfaces;
}

const GDBusInterfaceVTable* AutomationBus::Dispatch(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                                    const gchar*, gpointer* userData, gpointer self) {
    static const GDBusInterfaceVTable vtable = {&AutomationBus::OnMethodCall, nullptr, nullptr, {}};
    *userData = self;
    return &vtable;
}

void AutomationBus::OnNameOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                       GVariant* parameters, gpointer self) {
    auto* bus = static_cast<AutomationBus*>(self);
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    const gchar* newOwner = nullptr;
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    if (name[0] != ':' || newOwner[0] != '\0') return;
    bus->m_sameUser.erase(name);
    std::weak_ptr<BusReceiver> receiver = bus->m_receiver;
    const std::string gone = name;
    wxAppConsole::GetInstance()->CallAfter([receiver, gone] {
        if (auto alive = receiver.lock()) alive->OnPeerGone(gone);
    });
}

}  // namespace talvix::automation

/*
 * Carries method calls from the session bus to the GUI thread and keeps those still waiting at
 * shutdown from going unanswered or being answered twice. Start hands its callbacks to the bus
 * thread, where Attach registers the object tree and asks for the name. A call passes Dispatch and
 * OnMethodCall, which refuses other users and oversize texts, then Hop queues it for the receiver.
 * Hop, the queued closure and Stop share one record under its mutex: whoever takes an invocation
 * out of the waiting set deals with it.
 */
#include "AutomationBus.h"

#include <cstring>

#include <wx/app.h>
#include <wx/log.h>

#include "AutomationArgumentLimits.h"
#include "AutomationErrors.h"
#include "AutomationInterfaceXml.h"
#include "CoreLog.h"
#include "SessionBusAddress.h"

namespace talvix::automation {
namespace {

constexpr char kDenied[] = "org.freedesktop.DBus.Error.AccessDenied";

}  // namespace

// The handlers given to the bus thread hold a bare `this`, so that thread has to end before the
// members go.
AutomationBus::~AutomationBus() { Stop(); }

bool AutomationBus::Start(std::weak_ptr<BusReceiver> receiver) {
    // A context means the thread already runs: a second Start answers true and keeps the first
    // receiver.
    if (m_bus.Context()) return true;
    const std::string address = SessionBusAddress();
    if (address.empty()) {
        wxLogMessage("Automation is off: no session bus (DBUS_SESSION_BUS_ADDRESS unset, no $XDG_RUNTIME_DIR/bus).");
        return false;
    }
    m_receiver = std::move(receiver);
    // A fresh record, since Stop leaves the old one closed for good; closures still queued from an
    // earlier run keep the old one.
    m_hops = std::make_shared<Hops>();
    SessionBusThread::Handlers handlers;
    handlers.attach = [this](GDBusConnection* connection) { Attach(connection); };
    handlers.detach = [this](GDBusConnection* connection) { Detach(connection); };
    handlers.peerGone = [this](const std::string& uniqueName) { PeerGone(uniqueName); };
    std::string error;
    if (!m_bus.Start(address, std::move(handlers), &error)) {
        wxLogMessage("Automation is off: %s.", wxString::FromUTF8(error));
        return false;
    }
    return true;
}

void AutomationBus::Stop() {
    {
        // Under the lock a call is either in the set and answered here, or it reaches Hop later
        // and finds `closed`. Answering gives up the invocation, so its pointer must not be used
        // afterwards.
        std::lock_guard<std::mutex> lock(m_hops->mutex);
        m_hops->closed = true;
        for (GDBusMethodInvocation* invocation : m_hops->waiting)
            g_dbus_method_invocation_return_dbus_error(invocation, kErrorQuitting, kErrorQuittingText);
        m_hops->waiting.clear();
    }
    m_bus.Stop();
    // Released after the thread has ended, because Introspect and OnMethodCall read the
    // description there.
    if (m_node) g_dbus_node_info_unref(m_node);
    m_node = nullptr;
}

void AutomationBus::Attach(GDBusConnection* connection) {
    if (!m_node) m_node = g_dbus_node_info_new_for_xml(kIntrospectionXml, nullptr);
    static const GDBusSubtreeVTable vtable = {&AutomationBus::Enumerate, &AutomationBus::Introspect,
                                              &AutomationBus::Dispatch, {}};
    // Enumerate lists no children; the flag lets calls through to unlisted nodes all the same, so
    // objects need no registration of their own.
    m_subtree = g_dbus_connection_register_subtree(connection, kRootPath, &vtable,
                                                   G_DBUS_SUBTREE_FLAGS_DISPATCH_TO_UNENUMERATED_NODES, this,
                                                   nullptr, nullptr);
    // Ready once the bus answered either way: without the name the server
    // still serves the objects it is asked for directly.
    m_owner = g_bus_own_name_on_connection(
        connection, kBusName, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        [](GDBusConnection*, const gchar*, gpointer self) {
            auto* bus = static_cast<AutomationBus*>(self);
            bus->m_ownsName = true;
            bus->m_bus.Ready(true);
        },
        [](GDBusConnection*, const gchar*, gpointer self) {
            // Runs when the name is refused at the start and also when it is lost later; the flag,
            // still true in the second case, limits the warning to the first.
            auto* bus = static_cast<AutomationBus*>(self);
            // Only the log: from this thread wx drops the line, or shows it as a box once a log window exists.
            if (!bus->m_ownsName)
                chatkernel::LogWarning(wxString::Format("Automation: another client owns %s; this one runs without it.",
                                                        kBusName));
            bus->m_ownsName = false;
            bus->m_bus.Ready(true);
        },
        this, nullptr);
}

void AutomationBus::Detach(GDBusConnection* connection) {
    g_bus_unown_name(m_owner);
    m_owner = 0;
    m_ownsName = false;
    g_dbus_connection_unregister_subtree(connection, m_subtree);
    m_subtree = 0;
    // The description stays until the thread has ended: calls that came
    // before the unregistration are still dispatched, and introspected.
}

void AutomationBus::Hop(GDBusMethodInvocation* invocation, std::uint32_t process) {
    // The closure below captures copies and no `this`, as it may run after the bus object is gone.
    std::weak_ptr<BusReceiver> receiver = m_receiver;
    std::lock_guard<std::mutex> lock(m_hops->mutex);
    if (m_hops->closed) {
        g_dbus_method_invocation_return_dbus_error(invocation, kErrorQuitting, kErrorQuittingText);
        return;
    }
    // Entered before the closure is queued and under the same lock, so the closure cannot run
    // first and miss its own entry.
    m_hops->waiting.insert(invocation);
    // The console application's queue: a host without windows serves the bus too.
    wxAppConsole::GetInstance()->CallAfter([receiver, invocation, process, hops = m_hops] {
        {
            // Answered by Stop already.
            std::lock_guard<std::mutex> taken(hops->mutex);
            // Erasing is the claim: one entry removed means this closure sees to the answer, none
            // means the invocation may be freed already and is left alone.
            if (hops->waiting.erase(invocation) == 0) return;
        }
        if (auto alive = receiver.lock()) {
            alive->OnCall(invocation, process);
        } else {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                       "The automation server has stopped.");
        }
    });
}

void AutomationBus::OnMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar* interface,
                                 const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                                 gpointer self) {
    auto* bus = static_cast<AutomationBus*>(self);
    // The bus is the user's own, but other users may reach it when its
    // policy lets them: they get nothing from this client.
    if (!bus->m_bus.SameUser(sender)) {
        g_dbus_method_invocation_return_dbus_error(invocation, kDenied, "Only the user's own programs may drive the client.");
        return;
    }
    // A text longer than the client takes is refused here, on the bus thread:
    // read, copied and laid out on the GUI thread it would hold the client.
    const GDBusInterfaceInfo* described = g_dbus_node_info_lookup_interface(bus->m_node, interface);
    const GDBusMethodInfo* info = described ? g_dbus_interface_info_lookup_method(
                                                  const_cast<GDBusInterfaceInfo*>(described), method)
                                            : nullptr;
    // A method the description does not hold has no limits to check and goes on to the receiver.
    if (info) {
        if (const std::optional<std::string> refusal = OversizeTextArgument(*info, parameters)) {
            g_dbus_method_invocation_return_dbus_error(invocation, kErrorTooLong, refusal->c_str());
            return;
        }
    }
    bus->Hop(invocation, bus->m_bus.ProcessOf(sender));
}

gchar** AutomationBus::Enumerate(GDBusConnection*, const gchar*, const gchar*, gpointer) {
    return g_new0(gchar*, 1);
}

GDBusInterfaceInfo** AutomationBus::Introspect(GDBusConnection*, const gchar*, const gchar*, const gchar* node,
                                               gpointer self) {
    auto* bus = static_cast<AutomationBus*>(self);
    // Zeroed, so the list ends in null: at most three interfaces and the terminator. GLib releases
    // the array and its entries, hence the reference taken on each.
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

// The user data set here comes back as the last argument of OnMethodCall, so one handler serves
// every object.
const GDBusInterfaceVTable* AutomationBus::Dispatch(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                                    const gchar*, gpointer* userData, gpointer self) {
    static const GDBusInterfaceVTable vtable = {&AutomationBus::OnMethodCall, nullptr, nullptr, {}};
    *userData = self;
    return &vtable;
}

// Takes the same queue as the calls, so calls handed over earlier come up before the news that
// their peer left. With the receiver gone the news is dropped.
void AutomationBus::PeerGone(const std::string& uniqueName) {
    std::weak_ptr<BusReceiver> receiver = m_receiver;
    wxAppConsole::GetInstance()->CallAfter([receiver, uniqueName] {
        if (auto alive = receiver.lock()) alive->OnPeerGone(uniqueName);
    });
}

}  // namespace talvix::automation

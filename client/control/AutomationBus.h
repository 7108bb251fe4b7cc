#pragma once
// The automation server's connection to the session bus. It runs on a thread
// of its own with its own GLib main context; every call from the bus is
// checked (same user only) and then handed to the GUI thread, which answers.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <gio/gio.h>

#include "SessionBusThread.h"

namespace talvix::automation {

/// What the GUI thread does with the traffic of the bus.
class BusReceiver {
public:
    virtual ~BusReceiver() = default;
    /// A method call of the user's own processes, whose texts are within
    /// their limits; must be answered. `process`: the caller's process id as
    /// the bus reports it (0 when unknown): one program's connections share it.
    virtual void OnCall(GDBusMethodInvocation* invocation, std::uint32_t process) = 0;
    /// A connection left the bus.
    virtual void OnPeerGone(const std::string& uniqueName) = 0;
};

class AutomationBus {
public:
    AutomationBus() = default;
    ~AutomationBus();
    AutomationBus(const AutomationBus&) = delete;
    AutomationBus& operator=(const AutomationBus&) = delete;

    /// Connects and asks for the server's name (not queueing behind another
    /// owner). False when there is no bus or it cannot be reached: automation
    /// is off, which is logged. `receiver` must outlive `Stop`.
    bool Start(std::weak_ptr<BusReceiver> receiver);
    /// Answers the calls handed to the GUI thread and not taken up yet with
    /// an error (their turn may never come once the main loop ended), gives
    /// the name back, leaves the bus and ends the thread.
    void Stop();

    bool OwnsName() const { return m_ownsName; }
    /// The connection while started (for signals); not owned.
    GDBusConnection* Connection() const { return m_bus.Connection(); }
    /// The context the bus thread runs.
    GMainContext* Context() const { return m_bus.Context(); }

private:
    void Attach(GDBusConnection* connection);
    void Detach(GDBusConnection* connection);
    void Hop(GDBusMethodInvocation* invocation, std::uint32_t process);
    void PeerGone(const std::string& uniqueName);

    static void OnMethodCall(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self);
    static gchar** Enumerate(GDBusConnection*, const gchar*, const gchar*, gpointer);
    static GDBusInterfaceInfo** Introspect(GDBusConnection*, const gchar*, const gchar*, const gchar* node, gpointer self);
    static const GDBusInterfaceVTable* Dispatch(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                                const gchar*, gpointer* userData, gpointer self);

    /// Calls on their way to the GUI thread; shared with the hops queued there.
    struct Hops {
        std::mutex mutex;
        std::set<GDBusMethodInvocation*> waiting;
        bool closed = false;
    };

    SessionBusThread m_bus;
    std::weak_ptr<BusReceiver> m_receiver;
    std::shared_ptr<Hops> m_hops = std::make_shared<Hops>();
    std::atomic<bool> m_ownsName{false};

    // Made by the bus thread; released by Stop once that thread has ended.
    GDBusNodeInfo* m_node = nullptr;
    // Bus thread only.
    guint m_subtree = 0;
    guint m_owner = 0;
};

}  // namespace talvix::automation

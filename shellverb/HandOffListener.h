#pragma once
// The client's end of the file-manager hand-off: owns the hand-off name on the
// session bus from a thread of its own (own GLib main context) and answers
// each "Notify" at once, telling its owner from that thread.
#include <functional>
#include <string>

#include <gio/gio.h>

#include "SessionBusThread.h"

namespace talvix::shellverb {

class HandOffListener {
public:
    /// `onNotify` runs on the listener's thread for every accepted call,
    /// before the call is answered; it must not block.
    explicit HandOffListener(std::function<void()> onNotify);
    ~HandOffListener();
    HandOffListener(const HandOffListener&) = delete;
    HandOffListener& operator=(const HandOffListener&) = delete;

    /// Connects to the session bus (found by the automation server's rule,
    /// never started) and asks for the name without queueing. False, with
    /// `*error`, when there is no bus or another process owns the name; the
    /// thread has then ended.
    bool Start(std::string* error);
    /// Gives the name back, leaves the bus and joins the thread.
    void Stop();

private:
    void Attach(GDBusConnection* connection);
    void Detach(GDBusConnection* connection);

    static void OnMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
                             GVariant*, GDBusMethodInvocation* invocation, gpointer self);

    std::function<void()> m_onNotify;
    talvix::automation::SessionBusThread m_bus;

    // Bus thread only.
    GDBusNodeInfo* m_node = nullptr;
    guint m_registration = 0;
    bool m_owned = false;
};

}  // namespace talvix::shellverb

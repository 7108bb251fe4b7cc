#pragma once
// The client's end of the file-manager hand-off: owns the hand-off name on the
// session bus from a thread of its own (own GLib main context) and answers
// each "Notify" at once, telling its owner from that thread.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <gio/gio.h>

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
    void Run(std::string address);
    void Ready(bool owned, const std::string& error);
    bool SameUser(const char* sender);

    static void OnMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*, const gchar*,
                             GVariant*, GDBusMethodInvocation* invocation, gpointer self);

    std::function<void()> m_onNotify;
    std::thread m_thread;
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    GDBusConnection* m_connection = nullptr;

    std::mutex m_mutex;
    std::condition_variable m_readyChanged;
    bool m_ready = false;
    bool m_owned = false;
    std::string m_error;
};

}  // namespace talvix::shellverb

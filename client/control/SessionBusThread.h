#pragma once
// A connection to the session bus served by a thread of its own, with its own
// GLib main context, and the check that a caller runs as this process's user.
// The automation server and the file-manager hand-off both answer the bus
// this way.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <gio/gio.h>

namespace talvix::automation {

class SessionBusThread {
public:
    /// What the owner does on the bus thread. Every handler runs there.
    struct Handlers {
        /// Once connected: registers objects, asks for names, and calls
        /// `Ready` now or later from the bus thread's context.
        std::function<void(GDBusConnection*)> attach;
        /// Before the connection closes: gives names back, unregisters.
        std::function<void(GDBusConnection*)> detach;
        /// A connection (unique name) left the bus. May be empty.
        std::function<void(const std::string& uniqueName)> peerGone;
    };

    SessionBusThread() = default;
    ~SessionBusThread();
    SessionBusThread(const SessionBusThread&) = delete;
    SessionBusThread& operator=(const SessionBusThread&) = delete;

    /// Connects to the bus at `address` from a new thread, runs `attach` and
    /// waits for `Ready`. False, with `*error`, when the bus cannot be
    /// reached or `attach` reported a failure; the thread has then ended.
    bool Start(const std::string& address, Handlers handlers, std::string* error);
    /// Bus thread: ends the wait of `Start`. A failure also ends the thread.
    void Ready(bool ok, const std::string& error = {});
    /// Runs `detach`, leaves the bus and joins the thread.
    void Stop();

    /// Bus thread: whether the connection `sender` runs as this process's
    /// user. Each answer is kept until that connection leaves the bus.
    bool SameUser(const char* sender);
    /// Bus thread: the process id of the connection `sender` as the bus
    /// reports it, 0 when unknown; kept as SameUser's answer is.
    std::uint32_t ProcessOf(const char* sender);

    /// The connection while started; not owned.
    GDBusConnection* Connection() const { return m_connection; }
    /// The context the bus thread runs while started.
    GMainContext* Context() const { return m_context; }

private:
    void Run(std::string address);
    void OnNameOwnerChanged(GVariant* parameters);
    struct Credentials {
        bool sameUser = false;
        std::uint32_t process = 0;
    };
    const Credentials& CredentialsOf(const char* sender);

    Handlers m_handlers;
    std::thread m_thread;
    // Made by the starting thread before the bus thread runs, released after
    // it is joined: both threads may use them in between.
    GMainContext* m_context = nullptr;
    GMainLoop* m_loop = nullptr;
    // Written by the bus thread before it reports ready and after the loop
    // ends: other threads read it only in between.
    GDBusConnection* m_connection = nullptr;

    std::mutex m_readyMutex;
    std::condition_variable m_readyChanged;
    bool m_ready = false;
    bool m_ok = false;
    std::string m_error;

    // Bus thread only.
    bool m_failed = false;
    std::map<std::string, Credentials> m_credentials;
};

}  // namespace talvix::automation

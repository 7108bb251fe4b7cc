/*
 * Runs a private session bus connection on its own thread and GLib context. Start creates the
 * context and loop, launches Run and blocks until Ready reports the outcome; Run connects, calls
 * attach, serves the loop, then calls detach and closes. Stop queues a quit and joins. The ready
 * flags are guarded by a mutex, while the credential cache belongs to the bus thread and is
 * trimmed as peers leave.
 */
#include "SessionBusThread.h"

#include <unistd.h>

namespace talvix::automation {

SessionBusThread::~SessionBusThread() { Stop(); }

bool SessionBusThread::Start(const std::string& address, Handlers handlers, std::string* error) {
    if (m_thread.joinable()) {
        *error = "already started";
        return false;
    }
    m_handlers = std::move(handlers);
    // Reset before the thread exists, so a result from an earlier run cannot end this wait.
    m_ready = false;
    m_ok = false;
    m_error.clear();
    m_context = g_main_context_new();
    m_loop = g_main_loop_new(m_context, FALSE);
    m_thread = std::thread(&SessionBusThread::Run, this, address);
    std::unique_lock<std::mutex> lock(m_readyMutex);
    // The predicate also covers a Ready that came before the wait began. There is no time limit,
    // so attach must lead to a Ready call sooner or later.
    m_readyChanged.wait(lock, [this] { return m_ready; });
    if (m_ok) return true;
    *error = m_error;
    // Released before the join: a further Ready call on the bus thread takes this mutex, and
    // holding it here would block both threads.
    lock.unlock();
    m_thread.join();
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
    m_loop = nullptr;
    m_context = nullptr;
    return false;
}

void SessionBusThread::Ready(bool ok, const std::string& error) {
    {
        std::lock_guard<std::mutex> lock(m_readyMutex);
        // The first report counts; later ones change neither the result nor the loop.
        if (m_ready) return;
        m_ok = ok;
        m_error = error;
        m_ready = true;
        m_readyChanged.notify_all();
    }
    if (!ok) {
        m_failed = true;
        // Called from attach the loop does not run yet; Run then skips it.
        if (g_main_loop_is_running(m_loop)) g_main_loop_quit(m_loop);
    }
}

void SessionBusThread::Stop() {
    // Also covers a second call and a failed Start, which has already joined. Must not be called
    // from a handler, since the bus thread would then join itself.
    if (!m_thread.joinable()) return;
    // Queued on the context rather than called here: a quit before the loop
    // runs would be lost.
    g_main_context_invoke(
        m_context,
        [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        m_loop);
    m_thread.join();
    g_main_loop_unref(m_loop);
    g_main_context_unref(m_context);
    m_loop = nullptr;
    m_context = nullptr;
}

void SessionBusThread::Run(std::string address) {
    // GDBus delivers signals and calls to the context that is the thread default when they are
    // subscribed or registered, so this precedes the connection and attach.
    g_main_context_push_thread_default(m_context);
    m_failed = false;
    GError* failure = nullptr;
    // A connection of its own rather than GLib's shared one, so closing it below affects no other
    // user of the bus in this process.
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &failure);
    if (!connection) {
        Ready(false, std::string("the session bus cannot be reached (") + (failure ? failure->message : "") + ")");
        g_clear_error(&failure);
    } else {
        g_dbus_connection_set_exit_on_close(connection, FALSE);
        // Set before attach, so that handlers can already use Connection, SameUser and ProcessOf.
        m_connection = connection;
        const guint watch = g_dbus_connection_signal_subscribe(
            connection, "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus",
            nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer self) { static_cast<SessionBusThread*>(self)->OnNameOwnerChanged(parameters); },
            this, nullptr);
        if (m_handlers.attach) m_handlers.attach(connection);
        else Ready(true);
        // A failure reported inside attach comes before the loop runs, when a quit would have no
        // effect; the flag carries it here.
        if (!m_failed) g_main_loop_run(m_loop);

        // Also runs after a failed attach, so detach must cope with a partly finished setup. The
        // connection is still open, and the flush below sends what detach queued.
        if (m_handlers.detach) m_handlers.detach(connection);
        g_dbus_connection_signal_unsubscribe(connection, watch);
        g_dbus_connection_flush_sync(connection, nullptr, nullptr);
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        // Callbacks still queued on this context hold references; let them run.
        while (g_main_context_iteration(m_context, FALSE)) {
        }
        m_connection = nullptr;
        g_object_unref(connection);
    }
    m_credentials.clear();
    g_main_context_pop_thread_default(m_context);
}

bool SessionBusThread::SameUser(const char* sender) {
    // A missing sender or connection counts as a different user.
    return sender && m_connection && CredentialsOf(sender).sameUser;
}

std::uint32_t SessionBusThread::ProcessOf(const char* sender) {
    return sender && m_connection ? CredentialsOf(sender).process : 0;
}

// Asks the bus once per sender and blocks the bus thread meanwhile. The returned reference stays
// valid while other senders are added, until this one's entry is erased.
const SessionBusThread::Credentials& SessionBusThread::CredentialsOf(const char* sender) {
    const auto known = m_credentials.find(sender);
    if (known != m_credentials.end()) return known->second;
    GVariant* reply = g_dbus_connection_call_sync(
        m_connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetConnectionCredentials", g_variant_new("(s)", sender), G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr, nullptr);
    Credentials credentials;
    if (reply) {
        GVariant* dictionary = g_variant_get_child_value(reply, 0);
        guint32 uid = 0;
        guint32 pid = 0;
        // A reply without a user id leaves sameUser false, so the caller is not taken for this
        // user.
        credentials.sameUser = g_variant_lookup(dictionary, "UnixUserID", "u", &uid) && uid == getuid();
        if (g_variant_lookup(dictionary, "ProcessID", "u", &pid)) credentials.process = pid;
        g_variant_unref(dictionary);
        g_variant_unref(reply);
    }
    // A failed call is stored too, as another user with process 0, and is not retried while the
    // entry lasts.
    return m_credentials.emplace(sender, credentials).first->second;
}

void SessionBusThread::OnNameOwnerChanged(GVariant* parameters) {
    const gchar* name = nullptr;
    const gchar* oldOwner = nullptr;
    const gchar* newOwner = nullptr;
    // "&s" borrows the strings from parameters, so they are not freed here. (":1.42", ":1.42", "")
    // means that :1.42 has left.
    g_variant_get(parameters, "(&s&s&s)", &name, &oldOwner, &newOwner);
    // Only a unique name that lost its owner: the connection is gone.
    if (name[0] != ':' || newOwner[0] != '\0') return;
    m_credentials.erase(name);
    if (m_handlers.peerGone) m_handlers.peerGone(name);
}

}  // namespace talvix::automation

#include "DesktopNotification.h"

#include <gio/gio.h>

#include <wx/arrstr.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "HiddenChars.h"
#include "PeerTextBounds.h"

namespace talvix::shell {

namespace {
const int kExpireMs = 10000;
// A notice is a glance: its lines say who and what, the chat window says all.
const size_t kMaxSummaryChars = 100;
const size_t kMaxBodyChars = 300;
const size_t kMaxBodyLines = 6;


const int kCallTimeoutMs = 5000;
const char kService[] = "org.freedesktop.Notifications";
const char kPath[] = "/org/freedesktop/Notifications";

void Done(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) g_variant_unref(reply);
    if (error) g_error_free(error);  // no notification service: the window's own text remains
}

/// The session's bus, or null: only a desktop session's (GIO would otherwise
/// start a bus of its own for the display).
GDBusConnection* SessionBus() {
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return nullptr;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error) g_error_free(error);
    // The bus going away (a desktop session ending) must not end the client.
    if (bus) g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

GVariant* NotifyArgs(const wxString& summary, const wxString& body, const std::vector<NotificationAction>* actions) {
    GVariantBuilder keys;
    g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
    if (actions)
        for (const NotificationAction& action : *actions) {
            g_variant_builder_add(&keys, "s", action.key.utf8_str().data());
            g_variant_builder_add(&keys, "s", action.label.utf8_str().data());
        }
    return g_variant_new("(susssasa{sv}i)", "Talvix", 0u, "", NotificationSummary(summary).utf8_str().data(),
                         NotificationBody(body).utf8_str().data(), &keys, nullptr, kExpireMs);
}

/// `text` with its hidden characters written out as codes (its first
/// kMaxBodyLines line breaks kept where `lines`), cut to `limit` characters
/// as shown, long clusters folded: the service lays it out by the line and
/// the cluster, as a window would.
wxString ShownText(const wxString& text, size_t limit, bool lines) {
    wxString shown;
    bool cut = false;
    size_t start = 0;
    for (size_t line = 0; !cut; ++line) {
        const size_t end = lines ? text.find('\n', start) : wxString::npos;
        if (line > 0) {
            cut = shown.length() >= limit || line >= kMaxBodyLines;
            if (cut) break;
            shown += '\n';
        }
        const size_t count = (end == wxString::npos ? text.length() : end) - start;
        shown += chatkernel::ShowHiddenChars(text.substr(start, std::min(count, limit)), limit - shown.length(), &cut);
        if (count > limit) cut = true;
        if (end == wxString::npos) break;
        start = end + 1;
    }
    shown = glyphpad::ShapeableText(shown);
    return cut ? shown + wxString::FromUTF8("…") : shown;
}
}  // namespace

wxString NotificationSummary(const wxString& summary) {
    // Plain text to the server: no markup in it; a peer's bidirectional
    // controls shown as codes, as everywhere else its text is shown.
    return ShownText(summary, kMaxSummaryChars, false);
}

wxString NotificationBody(const wxString& body) {
    // Servers may read the body as markup: a peer's "<a href=...>" or lone "&"
    // stays text. Cut first, so that no entity is cut in half.
    gchar* escaped = g_markup_escape_text(ShownText(body, kMaxBodyChars, true).utf8_str().data(), -1);
    const wxString text = wxString::FromUTF8(escaped);
    g_free(escaped);
    return text;
}

bool SendDesktopNotification(const wxString& summary, const wxString& body) {
    GDBusConnection* bus = SessionBus();
    if (!bus) return false;
    g_dbus_connection_call(bus, kService, kPath, kService, "Notify", NotifyArgs(summary, body, nullptr),
                           G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &Done, nullptr);
    g_object_unref(bus);  // the call holds its own reference
    return true;
}

/// One notification on its way: what to show, and who asked (valid while
/// `cancel` is not cancelled).
struct DesktopNotifier::Pending {
    DesktopNotifier* owner;
    GCancellable* cancel;  // own reference
    wxString summary;
    wxString body;
    std::vector<NotificationAction> actions;
    Subject subject;
    bool withdrawn = false;  // settled before the service answered
    ~Pending() { g_object_unref(cancel); }
    /// Out of the owner's list (while the owner lives).
    void Leave() {
        if (g_cancellable_is_cancelled(cancel)) return;
        auto& list = owner->m_inFlight;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
};

struct DesktopNotifier::Glue {
    static void CapabilitiesDone(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        bool actions = false;
        if (reply) {
            GVariantIter* caps = nullptr;
            const char* cap = nullptr;
            g_variant_get(reply, "(as)", &caps);
            while (g_variant_iter_next(caps, "&s", &cap))
                if (g_strcmp0(cap, "actions") == 0) actions = true;
            g_variant_iter_free(caps);
            g_variant_unref(reply);
        }
        if (error) g_error_free(error);
        if (g_cancellable_is_cancelled(pending->cancel)) return;
        if (pending->withdrawn) {
            pending->Leave();
            return;
        }
        GVariant* args = NotifyArgs(pending->summary, pending->body, actions ? &pending->actions : nullptr);
        if (!actions) pending->actions.clear();
        GCancellable* cancel = pending->cancel;
        g_dbus_connection_call(G_DBUS_CONNECTION(source), kService, kPath, kService, "Notify", args,
                               G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, cancel, &NotifyDone,
                               pending.release());
    }

    static void NotifyDone(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        guint32 id = 0;
        if (reply) {
            g_variant_get(reply, "(u)", &id);
            g_variant_unref(reply);
        }
        if (error) g_error_free(error);
        if (g_cancellable_is_cancelled(pending->cancel)) return;
        pending->Leave();
        if (id == 0) return;
        if (pending->withdrawn) {
            pending->owner->Close(id);
            return;
        }
        if (!pending->actions.empty())
            pending->owner->OnShown(id, Shown{pending->subject, std::move(pending->actions)});
    }

    static void SignalCame(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* signal,
                           GVariant* params, gpointer data) {
        auto* owner = static_cast<DesktopNotifier*>(data);
        guint32 id = 0;
        if (g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(params, G_VARIANT_TYPE("(us)"))) {
            const char* key = nullptr;
            g_variant_get(params, "(u&s)", &id, &key);
            owner->OnActionInvoked(id, wxString::FromUTF8(key));
        } else if (g_strcmp0(signal, "NotificationClosed") == 0 &&
                   g_variant_is_of_type(params, G_VARIANT_TYPE("(uu)"))) {
            g_variant_get(params, "(uu)", &id, nullptr);
            owner->m_waiting.erase(id);
        }
    }
};

DesktopNotifier::~DesktopNotifier() {
    if (m_cancel) {
        g_cancellable_cancel(m_cancel);
        g_object_unref(m_cancel);
    }
    if (m_bus) {
        g_dbus_connection_signal_unsubscribe(m_bus, m_actionSignal);
        g_dbus_connection_signal_unsubscribe(m_bus, m_closedSignal);
        g_object_unref(m_bus);
    }
}

bool DesktopNotifier::Connect() {
    if (m_bus) return true;
    m_bus = SessionBus();
    if (!m_bus) return false;
    m_cancel = g_cancellable_new();
    // Before the first notification, so that no answer to it is missed.
    m_actionSignal = g_dbus_connection_signal_subscribe(m_bus, kService, kService, "ActionInvoked", kPath, nullptr,
                                                        G_DBUS_SIGNAL_FLAGS_NONE, &Glue::SignalCame, this, nullptr);
    m_closedSignal = g_dbus_connection_signal_subscribe(m_bus, kService, kService, "NotificationClosed", kPath,
                                                        nullptr, G_DBUS_SIGNAL_FLAGS_NONE, &Glue::SignalCame, this,
                                                        nullptr);
    return true;
}

bool DesktopNotifier::Send(const wxString& summary, const wxString& body, std::vector<NotificationAction> actions,
                           Subject subject) {
    if (actions.empty()) return SendDesktopNotification(summary, body);
    if (!Connect()) return false;
    // Buttons only where the service shows them: elsewhere they would be dropped silently.
    auto* pending = new Pending{this, G_CANCELLABLE(g_object_ref(m_cancel)), summary, body, std::move(actions),
                                std::move(subject)};
    m_inFlight.push_back(pending);
    g_dbus_connection_call(m_bus, kService, kPath, kService, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, m_cancel, &Glue::CapabilitiesDone, pending);
    return true;
}

void DesktopNotifier::OnShown(unsigned id, Shown shown) {
    // The buttons are kept for as long as what they answer waits: its
    // settling withdraws them. A subject keeps its latest notification only,
    // so a service that never reports one closed grows this no further than
    // the requests that wait.
    std::vector<unsigned> older;
    for (const auto& [shownId, waiting] : m_waiting)
        if (waiting.subject == shown.subject && shownId != id) older.push_back(shownId);
    for (unsigned shownId : older) {
        m_waiting.erase(shownId);
        Close(shownId);
    }
    m_waiting[id] = std::move(shown);
}

void DesktopNotifier::Withdraw(const Subject& subject) {
    for (Pending* pending : m_inFlight)
        if (pending->subject == subject) pending->withdrawn = true;
    std::vector<unsigned> shown;
    for (const auto& [id, waiting] : m_waiting)
        if (waiting.subject == subject) shown.push_back(id);
    for (unsigned id : shown) {
        m_waiting.erase(id);
        Close(id);
    }
}

void DesktopNotifier::Close(unsigned id) {
    if (!m_bus) return;
    g_dbus_connection_call(m_bus, kService, kPath, kService, "CloseNotification", g_variant_new("(u)", id), nullptr,
                           G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &Done, nullptr);
}

void DesktopNotifier::OnActionInvoked(unsigned id, const wxString& key) {
    const auto found = m_waiting.find(id);
    if (found == m_waiting.end()) return;
    // Taken out first: an action may send notifications of its own.
    const std::vector<NotificationAction> actions = std::move(found->second.actions);
    m_waiting.erase(found);
    for (const NotificationAction& action : actions)
        if (action.key == key && action.run) {
            action.run();
            return;
        }
}

}  // namespace talvix::shell

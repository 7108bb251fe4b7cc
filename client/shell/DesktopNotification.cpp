#include "DesktopNotification.h"

#include <gio/gio.h>

namespace talvix::shell {

namespace {
const int kExpireMs = 10000;
// A notice is a glance: its lines say who and what, the chat window says all.
const size_t kMaxSummaryChars = 100;
const size_t kMaxBodyChars = 300;

wxString Cut(const wxString& text, size_t limit) {
    return text.length() <= limit ? text : text.Left(limit) + wxString::FromUTF8("…");
}

void Done(GObject* source, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
    if (reply) g_variant_unref(reply);
    if (error) g_error_free(error);  // no notification service: the window's own text remains
}
}  // namespace

wxString NotificationSummary(const wxString& summary) {
    return Cut(summary, kMaxSummaryChars);  // plain text to the server: no markup in it
}

wxString NotificationBody(const wxString& body) {
    // Servers may read the body as markup: a peer's "<a href=...>" or lone "&"
    // stays text. Cut first, so that no entity is cut in half.
    gchar* escaped = g_markup_escape_text(Cut(body, kMaxBodyChars).utf8_str().data(), -1);
    const wxString text = wxString::FromUTF8(escaped);
    g_free(escaped);
    return text;
}

bool SendDesktopNotification(const wxString& summary, const wxString& body) {
    // Only a desktop session's bus: GIO would otherwise start a bus of its own for the display.
    const char* address = g_getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address || !*address) return false;
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (!bus) {
        if (error) g_error_free(error);
        return false;
    }
    // The bus going away (a desktop session ending) must not end the client.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    GVariant* args = g_variant_new("(susssasa{sv}i)", "Talvix", 0u, "", NotificationSummary(summary).utf8_str().data(),
                                   NotificationBody(body).utf8_str().data(), nullptr, nullptr, kExpireMs);
    g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", "Notify", args, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &Done, nullptr);
    g_object_unref(bus);  // the call holds its own reference
    return true;
}

}  // namespace talvix::shell

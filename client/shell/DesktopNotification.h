#pragma once
// Tray tips for desktops without a tray host: a desktop notification.
#include <wx/string.h>

namespace talvix::shell {

/// Asks the session's notification service (org.freedesktop.Notifications
/// on the D-Bus session bus) to show `summary` with `body`. The call does
/// not wait for the service; false when no session bus is set
/// (DBUS_SESSION_BUS_ADDRESS).
/// `summary` and `body` are a peer's text: each is cut to a few hundred
/// characters, and the body, which the service may read as markup, is sent
/// escaped (see NotificationBody).
bool SendDesktopNotification(const wxString& summary, const wxString& body);

/// The summary as sent: cut to 100 characters.
wxString NotificationSummary(const wxString& summary);
/// The body as sent: cut to 300 characters, then markup-escaped.
wxString NotificationBody(const wxString& body);

}  // namespace talvix::shell

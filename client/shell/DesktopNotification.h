#pragma once
// Tray tips for desktops without a tray host: a desktop notification.
#include <wx/string.h>

namespace talvix::shell {

/// Asks the session's notification service (org.freedesktop.Notifications
/// on the D-Bus session bus) to show `summary` with `body`. The call does
/// not wait for the service; false when no session bus is set
/// (DBUS_SESSION_BUS_ADDRESS).
bool SendDesktopNotification(const wxString& summary, const wxString& body);

}  // namespace talvix::shell

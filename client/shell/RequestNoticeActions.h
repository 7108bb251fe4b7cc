#pragma once
// The buttons of a contact or group request's desktop notification.
#include <vector>

#include "DesktopNotification.h"

namespace talvix::shell {

/// Without a tray host a waiting request has no flashing entry to open it:
/// its notification offers what its window offers (Accept or Join, Refuse),
/// and a click on it shows the window. A group chat invitation's offers
/// Join. Empty for any other tray entry.
std::vector<NotificationAction> RequestNoticeActions(const wxString& key, int kind);

}  // namespace talvix::shell

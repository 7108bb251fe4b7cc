/*
 * Tests the address only for loopback; for other servers GIO's general network state decides, and
 * no monitor counts as no network.
 */
#include "NetworkMonitor.h"

#include <gio/gio.h>

#include "ChatHelpers.h"

bool GioNetworkMonitor::IsNetworkAlive(const wxString& serverAddress) {
    if (IsLoopbackAddress(serverAddress) || serverAddress == "localhost") return true;
    GNetworkMonitor* monitor = g_network_monitor_get_default();  // owned by GIO
    return monitor && g_network_monitor_get_network_available(monitor);
}
